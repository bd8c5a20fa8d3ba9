// The 6RN image file: a 1024-byte header, then pixel data, plain (4 bytes a
// pixel: red, green, blue, alpha) or encoded (6-byte run records: red,
// green, blue, alpha, 16-bit count). Lines run top first, pixels left to
// right; a run never crosses a line end and the counts of a line add up to
// the width. Readers use only the height, width and layout fields.
#pragma once

#include <array>
#include <cstdint>

#include "base/byte_order.h"

namespace korv::six_rn {

inline constexpr uint32_t kHeaderSize = 1024;
inline constexpr uint32_t kHeightOffset = 160;  // 16-bit: number of lines H
inline constexpr uint32_t kWidthOffset = 162;   // 16-bit: pixels per line W
inline constexpr uint32_t kLayoutOffset = 168;  // byte: kPlain or kEncoded

inline constexpr uint8_t kPlain = 2;
inline constexpr uint8_t kEncoded = 11;

inline constexpr uint32_t kPlainPixelSize = 4;
inline constexpr uint32_t kRecordSize = 6;
inline constexpr uint8_t kAlpha = 0xFF;  // writers always set the alpha byte to 255

using Header = std::array<uint8_t, kHeaderSize>;

// A header as the writers make it: fixed bytes 0x80, 0xE8 at 0 and 1 and
// 0x02 at 4 (their meaning is not recorded anywhere), H, W and the layout,
// zero elsewhere.
inline Header MakeHeader(uint16_t height, uint16_t width, uint8_t layout) {
  Header h{};
  h[0] = 0x80;
  h[1] = 0xE8;
  h[4] = 0x02;
  WriteLe16(&h[kHeightOffset], height);
  WriteLe16(&h[kWidthOffset], width);
  h[kLayoutOffset] = layout;
  return h;
}

inline uint16_t HeaderHeight(const uint8_t* header) {
  return ReadLe16(header + kHeightOffset);
}
inline uint16_t HeaderWidth(const uint8_t* header) {
  return ReadLe16(header + kWidthOffset);
}
inline uint8_t HeaderLayout(const uint8_t* header) {
  return header[kLayoutOffset];
}

// One run record of the encoded layout.
struct Record {
  uint8_t red = 0, green = 0, blue = 0, alpha = kAlpha;
  uint16_t count = 0;
};

inline Record ReadRecord(const uint8_t* p) {
  return Record{p[0], p[1], p[2], p[3], ReadLe16(p + 4)};
}
inline void WriteRecord(uint8_t* p, const Record& r) {
  p[0] = r.red;
  p[1] = r.green;
  p[2] = r.blue;
  p[3] = r.alpha;
  WriteLe16(p + 4, r.count);
}

}  // namespace korv::six_rn
