/*
 * Turns the caller's Options into checks and byte limits, so that a picture's claimed size can be
 * refused early and an input that cannot seek is gathered only so far.
 */
#include "codec/picture.h"

#include <algorithm>

#include "base/tga_header.h"
#include "codec/errors.h"
#include "codec/six_rn.h"

namespace korv::codec {

std::string Number(uint64_t n) {
  return std::to_string(n);
}

uint64_t LargestFile(uint64_t pixels) {
  // Beyond 2^58 pixels the products below would wrap; no header claims so many.
  pixels = std::min<uint64_t>(pixels, uint64_t(1) << 58);
  const uint64_t sixRn = six_rn::kHeaderSize + uint64_t(six_rn::kRecordSize) * pixels;
  const uint64_t tga = tga::kHeaderSize + 255 + 65535 * 4 + 5 * pixels;
  return std::max(sixRn, tga);
}

uint64_t GatherLimit(const Options& options) {
  return options.gatherLimit != 0 ? options.gatherLimit : LargestFile(options.pixelBudget);
}

Status CheckBudget(uint32_t width, uint32_t height, const Options& options) {
  // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass. A picture of
  // exactly the budget is allowed.
  const uint64_t pixels = uint64_t(width) * height;
  if (pixels > options.pixelBudget) {
    return Fail(ErrorCode::kTooLarge, "the picture is " + Number(width) + " x " + Number(height) +
                                          ", more than the " + Number(options.pixelBudget) +
                                          " pixels allowed");
  }
  return {};
}

}  // namespace korv::codec
