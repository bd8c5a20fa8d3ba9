#include "imgconv/conv/picture_stream.h"

#include <algorithm>
#include <cstring>

#include "imgconv/conv/tga.h"

namespace imgconv {

void PictureStream::SetPictureSize(uint16_t width, uint16_t height) {
  width_ = width;
  height_ = height;
  rowBytes_ = 3 * width_;
  uint8_t header[imgconv::tga::kHeaderSize];
  imgconv::tga::WriteHeader(header, width, height, false);
  std::memcpy(header_, header, sizeof header_);
  // Beyond 4 GB the size is cut; the encoders refuse anything past 2 GB.
  const uint64_t size = imgconv::tga::kHeaderSize + uint64_t(rowBytes_) * height_;
  size_ = uint32_t(std::min<uint64_t>(size, 0xFFFFFFFF));
}

uint32_t PictureStream::Read(uint32_t position, uint8_t* bytes, uint32_t count) {
  uint32_t done = 0;
  for (; done < count && position < imgconv::tga::kHeaderSize; ++done, ++position) {
    bytes[done] = header_[position];
  }
  const uint32_t end = uint32_t(std::min<uint64_t>(uint64_t(position) + (count - done), size_));
  while (position < end) {
    if (!error_.empty()) return done;  // no row is handed over once one has failed
    const uint32_t data = position - imgconv::tga::kHeaderSize;
    const uint32_t y = height_ - 1 - data / rowBytes_;  // rows are stored bottom first
    const uint32_t at = data % rowBytes_;
    if (y < firstHeld_) return done;  // taken already: the encoders never go back
    // Rows are decoded from the top down, the request runs upwards: every
    // row from the next one to decode down to this one is decoded now, each
    // straight into its place when the request holds it whole.
    while (nextRow_ <= y) {
      const uint64_t rowStart =
          imgconv::tga::kHeaderSize + uint64_t(height_ - 1 - nextRow_) * rowBytes_;
      HeldRow row;
      if (rowStart >= position && rowStart + rowBytes_ <= end) {
        if (!DecodeRow(nextRow_, bytes + done + (rowStart - position))) return done;
        row.taken = kDecodedInPlace;
      } else {
        if (spare_.empty()) {
          row.bgr.reset(new uint8_t[rowBytes_]);
        } else {
          row.bgr = std::move(spare_.back());
          spare_.pop_back();
        }
        if (!DecodeRow(nextRow_, row.bgr.get())) return done;
      }
      if (held_.empty()) firstHeld_ = nextRow_;
      held_.push_back(std::move(row));
      ++nextRow_;
    }
    HeldRow& row = held_[y - firstHeld_];
    const uint32_t n = std::min(end - position, rowBytes_ - at);
    if (row.taken == kDecodedInPlace) {
      row.taken = rowBytes_;  // passed, and there already
    } else {
      std::memcpy(bytes + done, row.bgr.get() + at, n);
      row.taken += n;
    }
    done += n;
    position += n;
    while (!held_.empty() && held_.front().taken == rowBytes_) {
      if (held_.front().bgr != nullptr) spare_.push_back(std::move(held_.front().bgr));
      held_.pop_front();
      ++firstHeld_;
    }
  }
  return done;
}

}  // namespace imgconv
