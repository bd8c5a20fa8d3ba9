/*
 * Hands out file data item by item from a buffer it refills only when used up, counting down the
 * bytes left.
 */
#include "rnview/picture_data.h"

#include <algorithm>
#include <utility>

#include "codec/six_rn.h"
#include "pc/dos/dos.h"

namespace rnview {

static_assert(kFileBufferSize % korv::six_rn::kRecordSize == 0 &&
              kFileBufferSize % korv::six_rn::kPlainPixelSize == 0);

PictureData::PictureData(uint8_t* fileBuffer, int32_t bytesLeft, ReadFile read)
    : buffer_(fileBuffer), bytesLeft_(bytesLeft), read_(std::move(read)) {}

int PictureData::Next(uint32_t size, const uint8_t*& item) {
  if (position_ == filled_) {
    if (bytesLeft_ <= 0) return pc::dos::kDiskReadError;
    // With 65538 bytes left, this reads 65532 and the next refill the last 6.
    const uint32_t count = std::min<int32_t>(bytesLeft_, kFileBufferSize);
    if (int error = read_(buffer_, count); error != 0) return error;
    bytesLeft_ -= int32_t(count);
    filled_ = count;
    position_ = 0;
  }
  // A last read that ends inside an item: the file ends too early.
  if (filled_ - position_ < size) return pc::dos::kDiskReadError;
  // The item points into the buffer and lasts until a later call refills it.
  item = buffer_ + position_;
  position_ += size;
  return 0;
}

}  // namespace rnview
