/*
 * Serves a picture decoded from the top down as a TGA file stored bottom row first. SetPictureSize
 * must run before Read, as it builds the header and the sizes Read divides by. Read copies header
 * bytes, then decodes rows as far as the one asked for and holds them until they are used up.
 */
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
  while (done < count && position < size_) {
    const uint32_t data = position - imgconv::tga::kHeaderSize;
    // With 3 rows of 30 bytes, data offset 65 is byte 5 of stored row 2, which is picture row 0.
    const uint32_t y = height_ - 1 - data / rowBytes_;  // rows are stored bottom first
    const uint32_t at = data % rowBytes_;
    if (y < firstHeld_) return done;  // taken already: the encoders never go back
    while (nextRow_ <= y) {
      HeldRow row;
      row.bgr.resize(rowBytes_);
      if (!error_.empty() || !DecodeRow(nextRow_, row.bgr.data())) return done;
      if (held_.empty()) firstHeld_ = nextRow_;
      held_.push_back(std::move(row));
      ++nextRow_;
    }
    HeldRow& row = held_[y - firstHeld_];
    const uint32_t n = std::min(count - done, rowBytes_ - at);
    std::memcpy(bytes + done, row.bgr.data() + at, n);
    row.taken += n;
    done += n;
    position += n;
    // Rows leave only from the front, so held_ stays an unbroken run and y - firstHeld_ remains a
    // valid index.
    while (!held_.empty() && held_.front().taken == rowBytes_) {
      held_.pop_front();
      ++firstHeld_;
    }
  }
  return done;
}

}  // namespace imgconv
