/*
 * Moves the header between its 18 bytes and its fields at fixed offsets, and works out the two
 * sizes that need a product. Neither direction checks a value, so a decoded header can hold
 * anything.
 */
#include "base/tga_header.h"

#include "base/byte_order.h"

namespace korv::tga {

uint64_t Header::ColourMapBytes() const {
  return colourMapType == 1 ? uint64_t(colourMapLength) * ColourMapEntryBytes() : 0;
}

uint64_t Header::PixelDataBytes() const {
  // Widening the first factor carries the whole product in 64 bits; width * height alone would be
  // an int, which 65535 x 65535 overflows.
  return uint64_t(width) * height * PixelBytes();
}

Header DecodeHeader(const uint8_t (&bytes)[kHeaderSize]) {
  Header h;
  h.idLength = bytes[0];
  h.colourMapType = bytes[1];
  h.imageType = bytes[2];
  h.colourMapFirst = ReadLe16(bytes + 3);
  h.colourMapLength = ReadLe16(bytes + 5);
  h.colourMapEntryBits = bytes[7];
  h.xOrigin = ReadLe16(bytes + 8);
  h.yOrigin = ReadLe16(bytes + 10);
  h.width = ReadLe16(bytes + 12);
  h.height = ReadLe16(bytes + 14);
  h.pixelDepth = bytes[16];
  h.descriptor = bytes[17];
  return h;
}

void EncodeHeader(const Header& h, uint8_t (&bytes)[kHeaderSize]) {
  bytes[0] = h.idLength;
  bytes[1] = h.colourMapType;
  bytes[2] = h.imageType;
  WriteLe16(bytes + 3, h.colourMapFirst);
  WriteLe16(bytes + 5, h.colourMapLength);
  bytes[7] = h.colourMapEntryBits;
  WriteLe16(bytes + 8, h.xOrigin);
  WriteLe16(bytes + 10, h.yOrigin);
  WriteLe16(bytes + 12, h.width);
  WriteLe16(bytes + 14, h.height);
  bytes[16] = h.pixelDepth;
  bytes[17] = h.descriptor;
}

}  // namespace korv::tga
