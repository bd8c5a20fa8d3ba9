/*
 * Fills the table of functions through which the tool reaches the PNG and JPEG readers and the PNG
 * writer, with running out of memory turned into an Error at each entry.
 */
#include "6rntool/png_jpeg/png_jpeg_table.h"

#include <new>
#include <utility>

#include "6rntool/png_jpeg/jpeg_reader.h"
#include "6rntool/png_jpeg/png_reader.h"
#include "png/png_writer.h"

namespace sixrntool {
namespace {

static_assert(kDefaultPngLevel == korv::kDefaultPngLevel);

// The module's C++ library is its own, so what it throws stays inside.
template <class Reader>
korv::Expected<std::unique_ptr<DecodedRows>> Open(const std::string& hostPath) noexcept {
  // Only bad_alloc becomes an Error; with noexcept, any other exception ends the program instead
  // of unwinding into the tool.
  try {
    auto reader = std::make_unique<Reader>();
    KORV_TRY(reader->Open(hostPath));
    return std::unique_ptr<DecodedRows>(std::move(reader));
  } catch (const std::bad_alloc&) {
    return korv::Error{"not enough memory to read it"};
  }
}

korv::Status WritePng(const PngRequest& request) noexcept {
  try {
    korv::PngOptions options;
    options.level = request.level;
    return korv::WritePng(request.file, request.width, request.height, request.nextRow, options);
  } catch (const std::bad_alloc&) {
    return korv::Error{"not enough memory to write it"};
  }
}

// The order must follow the struct's fields: both openers have the same type, so swapping them
// would still compile.
constexpr PngJpegModule kTable{kPngJpegLayout, Open<PngReader>, Open<JpegReader>, WritePng};

}  // namespace

const PngJpegModule& PngJpegTable() {
  return kTable;
}

}  // namespace sixrntool
