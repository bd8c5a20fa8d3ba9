#include "rnview/plain_lines.h"

#include <algorithm>
#include <utility>

#include "common/six_rn.h"
#include "pc/dos/dos.h"
#include "pc/gx/gx.h"

namespace rnview {

// The file buffer holds whole pixels, so a pixel never straddles two reads.
static_assert(kFileBufferSize % korv::six_rn::kPlainPixelSize == 0);

PlainLineReader::PlainLineReader(uint8_t* fileBuffer, int32_t bytesLeft, uint16_t width,
                                 ReadFile read)
    : buffer_(fileBuffer), bytesLeft_(bytesLeft), width_(width), read_(std::move(read)) {}

int PlainLineReader::Refill() {
  if (bytesLeft_ <= 0) return pc::dos::kDiskReadError;
  uint32_t count = std::min<int32_t>(bytesLeft_, kFileBufferSize);
  if (int error = read_(buffer_, count); error != 0) return error;
  bytesLeft_ -= int32_t(count);
  filled_ = count;
  position_ = 0;
  return 0;
}

int PlainLineReader::PaintLine(uint8_t* line) {
  for (int32_t p = 0; p < width_; ++p) {
    if (position_ == filled_) {
      if (int error = Refill(); error != 0) return error;
    }
    // A last read that ends inside a pixel: the file ends too early.
    if (filled_ - position_ < korv::six_rn::kPlainPixelSize) return pc::dos::kDiskReadError;
    const uint8_t* pixelBytes = buffer_ + position_;
    position_ += korv::six_rn::kPlainPixelSize;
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
