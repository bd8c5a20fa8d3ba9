#include "pc/gx/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>

namespace pc::gx {

namespace {

// libpng reports errors by jumping back into this function, so it holds no
// C++ objects of its own.
bool WriteToFile(FILE* file, const uint8_t* rgb, int width, int height, png_text* text,
                 int textCount) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (textCount > 0) png_set_text(png, info, text, textCount);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + size_t(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              const PngText& text) {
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
  std::vector<png_text> entries(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    entries[i].compression = PNG_TEXT_COMPRESSION_NONE;
    entries[i].key = const_cast<char*>(text[i].first.c_str());
    entries[i].text = const_cast<char*>(text[i].second.c_str());
  }
  bool written = WriteToFile(file, rgb.data(), width, height, entries.data(), int(entries.size()));
  written = std::fflush(file) == 0 && written && !std::ferror(file);
  return std::fclose(file) == 0 && written;
}

}  // namespace pc::gx
