// The encoded (type 11) 6RN layout as the viewer reads it: run records
// taken through a 65532-byte file buffer, painted line by line into a line
// of 640 screen pixels of 3 bytes, packed through the kit's colour order.
#pragma once

#include <cstdint>
#include <functional>

namespace rnview {

inline constexpr uint32_t kFileBufferSize = 65532;  // 10922 whole records
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr uint32_t kLineBufferSize = kScreenWidth * 3;

// Fills `buffer` with exactly `count` bytes of the file; returns 0 or the
// DOS error number (a file that ends early is a read error).
using ReadFile = std::function<int(uint8_t* buffer, uint32_t count)>;

class EncodedLineReader {
 public:
  // `bytesLeft`: the pixel data still in the file (its size less the header).
  EncodedLineReader(uint8_t* fileBuffer, int32_t bytesLeft, uint16_t width, ReadFile read);

  // Paints the next line into `line` (kLineBufferSize bytes), over what the
  // line before left there. Records are taken until they cover the width;
  // only pixels up to the width and the screen's edge are painted, the rest
  // of a record is dropped. Returns 0 or a DOS error number: kDiskReadError
  // when the file ends before the line is complete.
  int PaintLine(uint8_t* line);

 private:
  int Refill();

  uint8_t* buffer_;
  int32_t bytesLeft_;
  uint16_t width_;
  ReadFile read_;
  uint32_t position_ = kFileBufferSize;  // the first record forces a read
  uint32_t filled_ = kFileBufferSize;
};

}  // namespace rnview
