// Text files line by line, and the current directory.
#include <unistd.h>

#include <cerrno>

#include "pc/dos/dos.h"
#include "pc/dos/internal.h"

namespace pc::dos {

TextFile::~TextFile() {
  Close();
}

// Closes the previous file first, so one object can read several files in turn.
int TextFile::Open(std::string_view dosPath) {
  Close();
  length_ = at_ = total_ = 0;
  ended_ = false;
  return pc::dos::Open(dosPath, Access::kRead, handle_);
}

// Refills the buffer. An empty buffer afterwards means the end. The limit is tested before a read,
// so the total can pass it by less than one buffer.
int TextFile::Fill() {
  at_ = length_ = 0;
  if (ended_ || total_ >= kTextFileLimit) {
    ended_ = true;
    return kOk;
  }
  int status = Read(handle_, buffer_, sizeof buffer_, length_);
  total_ += length_;
  if (status != kOk || length_ == 0) ended_ = true;
  return status;
}

bool TextFile::ReadLine(std::string& line, size_t longest) {
  line.clear();
  if (handle_ < 0) return false;
  bool any = false;
  for (;;) {
    if (at_ == length_) {
      Fill();
      if (length_ == 0) return any;
    }
    char c = buffer_[at_++];
    if (c == 0x1A) {  // Ctrl-Z: the end of a DOS text file
      ended_ = true;
      // Dropping the buffered rest sends later calls to Fill, which finds ended_ set and delivers
      // nothing.
      at_ = length_ = 0;
      return any;
    }
    any = true;
    if (c == '\n') break;
    // Characters beyond the longest length are still consumed, so the next call starts on the next
    // line.
    if (line.size() < longest) line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

int TextFile::Close() {
  if (handle_ < 0) return kOk;
  int status = pc::dos::Close(handle_);
  handle_ = -1;
  return status;
}

int ChangeDirectory(std::string_view dosPath) {
  std::string path;
  if (int status = HostPath(dosPath, path); status != kOk) return status;
  if (chdir(path.c_str()) != 0) {
    // DOS reports a missing directory as a bad path.
    int error = DosErrorFromErrno(errno, path);
    return error == kFileNotFound ? kPathNotFound : error;
  }
  return kOk;
}

}  // namespace pc::dos
