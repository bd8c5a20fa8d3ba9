/*
 * Paints plain pixels line by line, taking each from PictureData and storing its packed colour as
 * three bytes, lowest first.
 */
#include "rnview/plain_lines.h"

#include <utility>

#include "codec/six_rn.h"
#include "pc/gx/gx.h"

namespace rnview {

PlainLineReader::PlainLineReader(uint8_t* fileBuffer, int32_t bytesLeft, uint16_t width,
                                 ReadFile read)
    : data_(fileBuffer, bytesLeft, std::move(read)), width_(width) {}

int PlainLineReader::PaintLine(uint8_t* line) {
  for (int32_t p = 0; p < width_; ++p) {
    const uint8_t* pixelBytes = nullptr;
    if (int error = data_.Next(korv::six_rn::kPlainPixelSize, pixelBytes); error != 0) return error;
    // Skipping comes after Next, so a 700-wide line still uses up its last 60 pixels and the next
    // line starts at its own first.
    if (p >= kScreenWidth) continue;
    uint32_t pixel = 0;
    pc::gx::PackColour(pixelBytes[0], pixelBytes[1], pixelBytes[2], pixel);
    uint8_t* at = line + 3 * p;
    at[0] = uint8_t(pixel);
    at[1] = uint8_t(pixel >> 8);
    at[2] = uint8_t(pixel >> 16);
  }
  return 0;
}

}  // namespace rnview
