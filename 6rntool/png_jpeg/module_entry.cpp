// The one symbol 6rntool-png-jpeg.so exports: everything else in it,
// its C++ library included, is hidden.
#include "6rntool/png_jpeg/png_jpeg_table.h"

extern "C" __attribute__((visibility("default"))) const sixrntool::PngJpegModule*
korv_6rntool_png_jpeg() {
  return &sixrntool::PngJpegTable();
}
