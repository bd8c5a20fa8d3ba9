/*
 * Writes a PNG by pulling one row at a time from the source and handing it to libpng. Failures
 * come back two ways: libpng's jump to the setjmp in WriteRows, while a failing source simply
 * makes it return false. Either way control returns to WritePng, which frees libpng's structures
 * and picks the message. The file stays open for the caller.
 */
#include "6rntool/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace sixrntool {
namespace {

struct Failure {
  std::string message;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  static_cast<Failure*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Nothing with a destructor lives in this frame: libpng leaves it by longjmp.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, uint32_t width, uint32_t height,
               uint8_t* row, PngRowSource& rows, std::string& error) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) {
    if (!rows.NextRow(row, error)) return false;
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(std::FILE* file, uint32_t width, uint32_t height, PngRowSource& rows,
              std::string& error) {
  // Declared outside the frame that libpng jumps out of, like the row buffer and the source's
  // message, so their destructors still run.
  Failure failure;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "no memory for the PNG writer";
    return false;
  }
  std::vector<uint8_t> row(size_t(width) * 3);
  std::string sourceError;
  const bool written = WriteRows(png, info, file, width, height, row.data(), rows, sourceError);
  png_destroy_write_struct(&png, &info);
  // A source that gave a message is quoted as it is; otherwise libpng's own text is used.
  if (!written) error = sourceError.empty() ? "PNG: " + failure.message : sourceError;
  return written;
}

}  // namespace sixrntool
