/*
 * Drives libpng to write an RGB PNG while pulling rows from a callback. WritePng owns the libpng
 * structures and every buffer, and WriteRows does the calls that may jump out. Both kinds of
 * failure meet in one Failure record, from which WritePng picks the error to return.
 */
#include "common/base/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace korv {
namespace {

struct Failure {
  std::string libpngMessage;
  Status source;  // the row source's error, when it stopped the writing
};

// libpng requires that an error handler never return, so this one keeps the message and jumps to
// the setjmp in WriteRows.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  static_cast<Failure*>(png_get_error_ptr(png))->libpngMessage = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Nothing with a destructor lives in this frame: libpng leaves it by longjmp.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, uint32_t width, uint32_t height,
               png_text* text, int textCount, uint8_t* row, const PngRowSource& nextRow,
               Failure& failure) {
  // After a jump back only false is returned; the row counter, changed since setjmp, is not read
  // again.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (textCount > 0) png_set_text(png, info, text, textCount);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) {
    failure.source = nextRow(row);
    if (!failure.source) return false;
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// The returned source holds a pointer, not the pixels, so the picture must outlive it. Each call
// moves on by one row, with no check for the end.
PngRowSource RowsOf(const uint8_t* rgb, uint32_t width) {
  const size_t rowBytes = size_t(width) * 3;
  return [rgb, rowBytes](uint8_t* row) mutable {
    std::memcpy(row, rgb, rowBytes);
    rgb += rowBytes;
    return Status{};
  };
}

Status WritePng(std::FILE* file, uint32_t width, uint32_t height, const PngRowSource& nextRow,
                const PngText& text) {
  Failure failure;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Error{"no memory for the PNG writer"};
  }
  // The entries and the row buffer live here, outside the frame that longjmp leaves, so their
  // destructors run on failure too.
  std::vector<png_text> entries(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    entries[i].compression = PNG_TEXT_COMPRESSION_NONE;
    entries[i].key = const_cast<char*>(text[i].first.c_str());
    entries[i].text = const_cast<char*>(text[i].second.c_str());
  }
  std::vector<uint8_t> row(size_t(width) * 3);
  const bool written = WriteRows(png, info, file, width, height, entries.data(),
                                 int(entries.size()), row.data(), nextRow, failure);
  png_destroy_write_struct(&png, &info);
  if (written) return {};
  // A stopped source leaves no libpng message, so its own error is looked at first.
  if (!failure.source) return failure.source;
  return Error{"PNG: " + failure.libpngMessage};
}

}  // namespace korv
