#include "imgconv/conv/tga.h"

#include <cstring>

#include "common/byte_order.h"

namespace imgconv::tga {

Header ReadHeader(const uint8_t (&bytes)[kHeaderSize]) {
  Header h;
  h.idLength = bytes[0];
  h.colourMapType = bytes[1];
  h.imageType = bytes[2];
  h.width = korv::ReadLe16(bytes + 12);
  h.height = korv::ReadLe16(bytes + 14);
  h.depth = bytes[16];
  h.descriptor = bytes[17];
  return h;
}

bool IsConvertible(const Header& h) {
  return h.colourMapType == 0 && h.imageType == 2 && (h.depth == 24 || h.depth == 32);
}

uint64_t DataEnd(const Header& h) {
  return kHeaderSize + uint64_t(h.idLength) + uint64_t(h.width) * h.height * (h.depth / 8);
}

void WriteHeader(uint8_t (&bytes)[kHeaderSize], uint16_t width, uint16_t height, bool bits32) {
  std::memset(bytes, 0, kHeaderSize);
  bytes[2] = 2;
  korv::WriteLe16(bytes + 12, width);
  korv::WriteLe16(bytes + 14, height);
  bytes[16] = bits32 ? 32 : 24;
  bytes[17] = bits32 ? 8 : 0;  // 8 alpha bits
}

}  // namespace imgconv::tga
