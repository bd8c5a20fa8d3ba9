// The 18-byte TGA file header: its on-disk layout, its field names, and the
// sizes it implies. What a program accepts, how it turns pixels into its
// own, and what it says when it refuses stay with the program.
#pragma once

#include <cstdint>

namespace korv::tga {

inline constexpr uint32_t kHeaderSize = 18;

// Image types: the low three bits give the kind, bit 3 the run-length form.
inline constexpr uint8_t kColourMapped = 1;
inline constexpr uint8_t kTrueColour = 2;
inline constexpr uint8_t kGrey = 3;
inline constexpr uint8_t kRunLength = 8;

// Descriptor bits: the order in which the pixels are stored.
inline constexpr uint8_t kRightToLeft = 0x10;
inline constexpr uint8_t kTopFirst = 0x20;

struct Header {
  uint8_t idLength = 0;       // bytes of image ID after the header
  uint8_t colourMapType = 0;  // 1: a colour map follows the ID
  uint8_t imageType = 0;
  uint16_t colourMapFirst = 0;  // the index of the map's first entry
  uint16_t colourMapLength = 0;
  uint8_t colourMapEntryBits = 0;
  uint16_t xOrigin = 0;
  uint16_t yOrigin = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixelDepth = 0;  // bits a pixel
  uint8_t descriptor = 0;  // alpha bits (low four) and storage order

  uint8_t Kind() const { return imageType & 7; }
  bool RunLength() const { return (imageType & kRunLength) != 0; }
  bool TopFirst() const { return (descriptor & kTopFirst) != 0; }
  bool RightToLeft() const { return (descriptor & kRightToLeft) != 0; }
  bool BottomFirstLeftToRight() const { return !TopFirst() && !RightToLeft(); }
  // Where in the pixel data picture row y (0 at the top) and picture
  // column x (0 at the left) are stored; each is its own inverse.
  uint32_t StoredRow(uint32_t y) const { return TopFirst() ? y : height - 1u - y; }
  uint32_t StoredColumn(uint32_t x) const { return RightToLeft() ? width - 1u - x : x; }
  uint32_t PixelBytes() const { return (pixelDepth + 7u) / 8; }
  uint32_t ColourMapEntryBytes() const { return (colourMapEntryBits + 7u) / 8; }

  // Sizes in 64 bits, so no field values can make them overflow.
  // Where the colour map starts: after the header and the image ID.
  uint64_t ColourMapStart() const { return kHeaderSize + uint64_t(idLength); }
  // Bytes the colour map takes (none unless the map type is 1).
  uint64_t ColourMapBytes() const;
  uint64_t PixelDataStart() const { return ColourMapStart() + ColourMapBytes(); }
  // Bytes of uncompressed pixel data, and where that data ends in the file.
  uint64_t PixelDataBytes() const;
  uint64_t UncompressedEnd() const { return PixelDataStart() + PixelDataBytes(); }
};

// The header fields from the file's first 18 bytes, little-endian.
Header DecodeHeader(const uint8_t (&bytes)[kHeaderSize]);
void EncodeHeader(const Header& header, uint8_t (&bytes)[kHeaderSize]);

}  // namespace korv::tga
