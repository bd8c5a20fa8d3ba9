// The PNG and JPEG module's table, for the module's entry and for programs
// that link the readers and the writer in (the tool's tests, the fuzzers).
#pragma once

#include "6rntool/png_jpeg/png_jpeg_module.h"

namespace sixrntool {

const PngJpegModule& PngJpegTable();

}  // namespace sixrntool
