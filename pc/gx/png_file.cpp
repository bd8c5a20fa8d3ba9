/*
 * Opens the path itself, hands the descriptor to korv::WritePng as a stdio stream, and turns a
 * failed open, write or close into an error naming the path.
 */
#include "pc/gx/png_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc::gx {

namespace {

korv::PngOptions SnapshotOptions(const korv::PngText& text) {
  korv::PngOptions options;
  options.text = text;
  return options;
}

korv::Error CannotWrite(const std::string& path, int cause) {
  // No errno is known, so the message gives no reason.
  if (cause == 0) return korv::Error{"cannot write " + path};
  return korv::Error{"cannot write " + path + " (" + std::strerror(cause) + ")", 0, cause};
}

}  // namespace

korv::Status WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width,
                      int height, const korv::PngText& text) {
  // Without waiting for a reader: a FIFO no one reads fails at once (ENXIO)
  // instead of holding the program's end up.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return CannotWrite(path, errno);
  // Blocking again, so that a full pipe makes a write wait instead of failing with EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    // Kept first because close may overwrite errno.
    const int cause = errno;
    close(fd);
    return CannotWrite(path, cause);
  }
  const korv::Status written =
      korv::WritePng(file, uint32_t(width), uint32_t(height),
                     korv::RowsOf(rgb.data(), uint32_t(width)), SnapshotOptions(text));
  // Runs after a failed write too, to release the descriptor; buffered bytes may be written only
  // here, so its result counts.
  const bool closed = std::fclose(file) == 0;
  if (!written) return CannotWrite(path, written.GetError().cause);
  if (!closed) return CannotWrite(path, errno);
  return {};
}

}  // namespace pc::gx
