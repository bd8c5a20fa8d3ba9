#include "rnview/encoded_lines.h"

#include <algorithm>
#include <utility>

#include "common/six_rn.h"
#include "pc/dos/dos.h"
#include "pc/gx/gx.h"

namespace rnview {

EncodedLineReader::EncodedLineReader(uint8_t* fileBuffer, int32_t bytesLeft, uint16_t width,
                                     ReadFile read)
    : buffer_(fileBuffer), bytesLeft_(bytesLeft), width_(width), read_(std::move(read)) {}

int EncodedLineReader::Refill() {
  if (bytesLeft_ <= 0) return pc::dos::kDiskReadError;
  uint32_t count = std::min<int32_t>(bytesLeft_, kFileBufferSize);
  if (int error = read_(buffer_, count); error != 0) return error;
  bytesLeft_ -= int32_t(kFileBufferSize);
  filled_ = count;
  position_ = 0;
  return 0;
}

int EncodedLineReader::PaintLine(uint8_t* line) {
  // The painted part ends at the width, and at the screen's edge.
  const int32_t lastPainted = std::min<int32_t>(width_, kScreenWidth);
  int32_t x = 1;  // 1-based pixel position
  do {
    if (position_ == filled_) {
      if (int error = Refill(); error != 0) return error;
    }
    // A last read that ends inside a record: the file ends too early.
    if (filled_ - position_ < korv::six_rn::kRecordSize) return pc::dos::kDiskReadError;
    korv::six_rn::Record record = korv::six_rn::ReadRecord(buffer_ + position_);
    position_ += korv::six_rn::kRecordSize;

    uint32_t pixel = 0;
    pc::gx::PackColour(record.red, record.green, record.blue, pixel);
    int32_t end = std::min<int32_t>(x + record.count - 1, lastPainted);
    for (int32_t p = x; p <= end; ++p) {
      uint8_t* at = line + 3 * (p - 1);
      at[0] = uint8_t(pixel);
      at[1] = uint8_t(pixel >> 8);
      at[2] = uint8_t(pixel >> 16);
    }
    x += record.count;
  } while (x <= width_);
  return 0;
}

}  // namespace rnview
