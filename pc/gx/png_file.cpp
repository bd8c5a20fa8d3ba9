#include "pc/gx/png_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace pc::gx {

namespace {

korv::PngOptions SnapshotOptions(const korv::PngText& text) {
  korv::PngOptions options;
  options.text = text;
  return options;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              const korv::PngText& text) {
  // Without waiting for a reader: a FIFO no one reads fails at once (ENXIO)
  // instead of holding the program's end up.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    return false;
  }
  bool written = korv::WritePng(file, uint32_t(width), uint32_t(height),
                                korv::RowsOf(rgb.data(), uint32_t(width)), SnapshotOptions(text))
                     .HasValue();
  written = std::fflush(file) == 0 && written && !std::ferror(file);
  return std::fclose(file) == 0 && written;
}

}  // namespace pc::gx
