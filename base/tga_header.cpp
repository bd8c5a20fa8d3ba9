#include "base/tga_header.h"

namespace korv::tga {
namespace {

uint16_t Le16(const uint8_t* bytes) {
  return uint16_t(bytes[0] | bytes[1] << 8);
}

void PutLe16(uint8_t* bytes, uint16_t value) {
  bytes[0] = uint8_t(value);
  bytes[1] = uint8_t(value >> 8);
}

}  // namespace

uint64_t Header::ColourMapBytes() const {
  return colourMapType == 1 ? uint64_t(colourMapLength) * ColourMapEntryBytes() : 0;
}

uint64_t Header::PixelDataBytes() const {
  return uint64_t(width) * height * PixelBytes();
}

Header DecodeHeader(const uint8_t (&bytes)[kHeaderSize]) {
  Header h;
  h.idLength = bytes[0];
  h.colourMapType = bytes[1];
  h.imageType = bytes[2];
  h.colourMapFirst = Le16(bytes + 3);
  h.colourMapLength = Le16(bytes + 5);
  h.colourMapEntryBits = bytes[7];
  h.xOrigin = Le16(bytes + 8);
  h.yOrigin = Le16(bytes + 10);
  h.width = Le16(bytes + 12);
  h.height = Le16(bytes + 14);
  h.pixelDepth = bytes[16];
  h.descriptor = bytes[17];
  return h;
}

void EncodeHeader(const Header& h, uint8_t (&bytes)[kHeaderSize]) {
  bytes[0] = h.idLength;
  bytes[1] = h.colourMapType;
  bytes[2] = h.imageType;
  PutLe16(bytes + 3, h.colourMapFirst);
  PutLe16(bytes + 5, h.colourMapLength);
  bytes[7] = h.colourMapEntryBits;
  PutLe16(bytes + 8, h.xOrigin);
  PutLe16(bytes + 10, h.yOrigin);
  PutLe16(bytes + 12, h.width);
  PutLe16(bytes + 14, h.height);
  bytes[16] = h.pixelDepth;
  bytes[17] = h.descriptor;
}

}  // namespace korv::tga
