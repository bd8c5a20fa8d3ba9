/*
 * Writes the access log as text through one stdio stream. Open creates or empties the file and
 * returns the object that owns the stream, Port and Memory append one line per call, and Close
 * flushes and tells whether it all arrived. The two writers return nothing, so a failed write
 * surfaces only in Close, through the stream's error flag. They don't check file_, which Close
 * sets to null, so neither may be called after it.
 */
#include "pc/ports/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/dos/dos.h"

namespace pc::ports {

korv::Expected<std::unique_ptr<Trace>> Trace::Open(const std::string& path) {
  if (dos::IsProgramInput(path)) {
    return korv::Error{"PC_TRACE=" + path + ": is one of the program's inputs; not overwritten"};
  }
  // Without waiting for a reader: a FIFO no one reads fails at once (ENXIO).
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  FILE* file = nullptr;
  if (fd >= 0) {
    // Only the open must not wait. Left on, the flag would make a write to a full FIFO fail with
    // EAGAIN instead of waiting for its reader.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file = fdopen(fd, "w");
    if (file == nullptr) close(fd);
  }
  if (file == nullptr) {
    return korv::Error{"PC_TRACE=" + path + ": cannot write the trace (" + std::strerror(errno) +
                       ")"};
  }
  return std::unique_ptr<Trace>(new Trace(file, path));
}

korv::Status Trace::Close() {
  if (file_ == nullptr) return {};
  errno = 0;
  bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  int saved = errno;
  written = std::fclose(file_) == 0 && written;
  // The first cause wins: errno from fclose counts only when the flush left none.
  if (saved == 0) saved = errno;
  file_ = nullptr;
  if (written) return {};
  return korv::Error{"PC_TRACE=" + path_ + ": cannot write the trace (" +
                     (saved ? std::strerror(saved) : "write error") + ")"};
}

Trace::~Trace() {
  if (file_ != nullptr) std::fclose(file_);
}

void Trace::Port(bool write, uint16_t port, bool word, uint16_t value) {
  std::fprintf(file_, word ? "%s 0x%04X w 0x%04X\n" : "%s 0x%04X b 0x%02X\n", write ? "out" : "in",
               port, value);
}

void Trace::Memory(bool write, uint16_t segment, uint16_t offset, bool word, uint16_t value) {
  std::fprintf(file_, word ? "%s 0x%04X:0x%04X w 0x%04X\n" : "%s 0x%04X:0x%04X b 0x%02X\n",
               write ? "wr" : "rd", segment, offset, value);
}

}  // namespace pc::ports
