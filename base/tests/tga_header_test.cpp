/*
 * Checks the header's decoding, encoding and size arithmetic on values in memory, with no file
 * read. One fixed 18-byte array is decoded, compared field by field and encoded back to the same
 * bytes; a table of headers is then checked against sizes worked out by hand.
 */
#include "base/tga_header.h"

#include <gtest/gtest.h>

namespace korv::tga {
namespace {

// Every field a different value, little-endian words.
constexpr uint8_t kBytes[kHeaderSize] = {7,    1,    9,    0x34, 0x12, 0x00, 0x01, 24, 0x02,
                                         0x01, 0x04, 0x03, 0x80, 0x02, 0xE0, 0x01, 16, 0x28};

TEST(TgaHeaderTest, FieldsSitWhereTheFileHasThem) {
  const Header h = DecodeHeader(kBytes);
  EXPECT_EQ(h.idLength, 7);
  EXPECT_EQ(h.colourMapType, 1);
  EXPECT_EQ(h.imageType, 9);
  EXPECT_EQ(h.colourMapFirst, 0x1234);
  EXPECT_EQ(h.colourMapLength, 0x100);
  EXPECT_EQ(h.colourMapEntryBits, 24);
  EXPECT_EQ(h.xOrigin, 0x102);
  EXPECT_EQ(h.yOrigin, 0x304);
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.height, 480);
  EXPECT_EQ(h.pixelDepth, 16);
  EXPECT_EQ(h.descriptor, 0x28);
  // Image type 9 is 8 + 1, so run-length form and kind 1; descriptor 0x28 has 0x20 set and 0x10
  // clear.
  EXPECT_EQ(h.Kind(), kColourMapped);
  EXPECT_TRUE(h.RunLength());
  EXPECT_TRUE(h.TopFirst());
  EXPECT_FALSE(h.RightToLeft());

  // Starts zeroed, so a nonzero byte the encoder skipped would differ.
  uint8_t again[kHeaderSize] = {};
  EncodeHeader(h, again);
  EXPECT_TRUE(std::equal(std::begin(again), std::end(again), std::begin(kBytes)));
}

TEST(TgaHeaderTest, SizesFollowTheFieldsWithoutOverflow) {
  struct Case {
    uint8_t idLength, mapType;
    uint16_t mapLength;
    uint8_t entryBits;
    uint16_t width, height;
    uint8_t depth;
    uint64_t pixelDataStart, uncompressedEnd;
  };
  // The last row's pixel data, 65535 * 65535 * 4 = 17179344900 bytes, does not fit in 32 bits, so
  // narrower arithmetic would fail there.
  const Case cases[] = {
      {0, 0, 0, 0, 2, 2, 24, 18, 18 + 12},
      {3, 0, 50, 24, 1, 1, 32, 21, 25},           // a map length without a map counts nothing
      {0, 1, 16, 15, 4, 1, 8, 18 + 32, 18 + 36},  // 15-bit entries take 2 bytes
      {255, 1, 65535, 32, 65535, 65535, 32, 18 + 255 + 65535ull * 4,
       18 + 255 + 65535ull * 4 + 65535ull * 65535 * 4},
  };
  for (const Case& c : cases) {
    Header h;
    h.idLength = c.idLength, h.colourMapType = c.mapType, h.colourMapLength = c.mapLength;
    h.colourMapEntryBits = c.entryBits, h.width = c.width, h.height = c.height;
    h.pixelDepth = c.depth;
    EXPECT_EQ(h.PixelDataStart(), c.pixelDataStart) << int(c.idLength) << " " << c.mapLength;
    EXPECT_EQ(h.UncompressedEnd(), c.uncompressedEnd) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace korv::tga
