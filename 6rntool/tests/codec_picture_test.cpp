// The codec's TGA reader as 6rntool hands its pictures to the encoders:
// the rows bottom first, blue first, behind an uncompressed 24-bit header,
// and the codec's refusals in the tool's words.
#include "6rntool/codec_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "codec/source.h"

namespace sixrntool {
namespace {

std::unique_ptr<korv::codec::Source> Bytes(const std::vector<uint8_t>& bytes) {
  return korv::codec::MemorySource(bytes.data(), bytes.size());
}

// A colour-mapped TGA of 2 x 2 pixels stored top row first: a map of two
// entries (blue, green, red 1 2 3 and 4 5 6), rows 0 1 / 1 1.
// clang-format off
const std::vector<uint8_t> kTopFirstMapped = {
    0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x20,  // header
    1, 2, 3, 4, 5, 6,                                          // map
    0, 1, 1, 1};
// clang-format on

TEST(CodecPicture, OffersTheRowsBottomFirstAsBlueGreenRed) {
  auto picture = OpenCodecTga(Bytes(kTopFirstMapped));
  ASSERT_TRUE(picture) << picture.GetError().text;
  ASSERT_EQ((*picture)->Size(), 18u + 2 * 2 * 3);
  std::vector<uint8_t> stream((*picture)->Size());
  ASSERT_EQ((*picture)->Read(0, stream.data(), uint32_t(stream.size())), stream.size());
  EXPECT_EQ(stream[2], 2);    // uncompressed true colour
  EXPECT_EQ(stream[16], 24);  // bits a pixel
  EXPECT_EQ(stream[17], 0);   // bottom row first
  EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 18, stream.end()),
            (std::vector<uint8_t>{4, 5, 6, 4, 5, 6, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE((*picture)->error().empty());
}

TEST(CodecPicture, RefusesInTheToolsWords) {
  std::vector<uint8_t> colourMapped = kTopFirstMapped;
  colourMapped[1] = 0;  // no map
  const struct {
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {{0, 0, 2, 0}, "neither a TGA nor a PNG file (shorter than a TGA header)"},
      {colourMapped, "colour-mapped TGA without a colour map"},
  };
  for (const auto& c : cases) {
    auto picture = OpenCodecTga(Bytes(c.bytes));
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.GetError().text, c.error);
  }
}

}  // namespace
}  // namespace sixrntool
