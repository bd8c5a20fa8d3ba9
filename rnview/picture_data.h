// The viewer's file buffer: the picture data after the 6RN header, read a
// 65532-byte buffer at a time and handed out in whole items (a 6-byte run
// record, a 4-byte plain pixel), which never straddle two reads since the
// buffer holds a whole number of either.
#pragma once

#include <cstdint>
#include <functional>

namespace rnview {

inline constexpr uint32_t kFileBufferSize = 65532;  // 10922 records, 16383 pixels
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr uint32_t kLineBufferSize = kScreenWidth * 3;

// Fills `buffer` with exactly `count` bytes of the file; returns 0 or the
// DOS error number (a file that ends early is a read error).
using ReadFile = std::function<int(uint8_t* buffer, uint32_t count)>;

class PictureData {
 public:
  // `bytesLeft`: the pixel data still in the file (its size less the header).
  PictureData(uint8_t* fileBuffer, int32_t bytesLeft, ReadFile read);

  // Points `item` at the next `size` bytes. Returns 0 or a DOS error number:
  // kDiskReadError when the file ends before them.
  int Next(uint32_t size, const uint8_t*& item);

 private:
  uint8_t* buffer_;
  int32_t bytesLeft_;
  ReadFile read_;
  uint32_t position_ = 0;
  uint32_t filled_ = 0;
};

}  // namespace rnview
