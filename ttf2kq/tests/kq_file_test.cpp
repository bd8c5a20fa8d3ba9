// The KQ layout pieces: position codes, the name field and one record.
#include "ttf2kq/kq_file.h"

#include <gtest/gtest.h>

namespace ttf2kq {
namespace {

// A position code is a 4096-byte page and a 16-bit word in that page, both counted from 1. 5000
// lies 904 bytes into the second page, and 904 / 2 + 1 gives word 453. The pair 4094 and 4096
// checks the step from the last word of a page, 2048, to word 1 of the next.
TEST(PositionCodes, CountPagesOf4096BytesAndWordsFromOne) {
  struct Case {
    uint32_t position;
    PositionCode code;
  } cases[] = {{0, {1, 1}},    {714, {1, 358}},  {4094, {1, 2048}},
               {4096, {2, 1}}, {5000, {2, 453}}, {8192 + 10, {3, 6}}};
  for (const Case& c : cases) EXPECT_EQ(EncodePosition(c.position), c.code) << c.position;
}

// The folder or drive goes first and the cut at "." comes after it, so the dot in MY.DIR does not
// shorten the name.
TEST(NameField, IsTheFileNameWithKqPaddedTo92) {
  struct Case {
    const char* outputName;
    std::string name;
  } cases[] = {
      {"C:\\FONTS\\TIMES.FNT", "TIMES.kq"},
      {"out.fnt", "out.kq"},
      {"a.b.fnt", "a.kq"},                // from the first "."
      {"C:\\MY.DIR\\TIMES", "TIMES.kq"},  // a name without "." still gets ".kq"
      {"fonts/serif.fnt", "serif.kq"},
      {"D:BOLD.FNT", "BOLD.kq"},
  };
  for (const Case& c : cases) {
    std::string field = NameField(c.outputName);
    EXPECT_EQ(field, c.name + std::string(92 - c.name.size(), ' ')) << c.outputName;
  }
  // A name longer than the field is cut at 92 characters, which here drops the ".kq" too.
  std::string longName(120, 'N');
  EXPECT_EQ(NameField(longName + ".fnt"), std::string(92, 'N'));
}

TEST(Header, PlacesNameAndKqAndLeavesTheEndCodeOpen) {
  std::vector<uint8_t> header = BuildHeader("C:\\FONTS\\TIMES.FNT");
  ASSERT_EQ(header.size(), 144u);
  EXPECT_EQ(std::string(header.begin() + 6, header.begin() + 14), "TIMES.kq");
  // The name field is bytes 6 to 97: 8 characters of name and 84 spaces, then "KQ" at 98. The
  // fixed words start at 100, low byte first.
  EXPECT_EQ(std::string(header.begin() + 14, header.begin() + 100), std::string(84, ' ') + "KQ");
  EXPECT_EQ(header[100 + 2 * 10], 1000 & 0xFF);  // word 10 of the fixed words
  EXPECT_EQ(header[101 + 2 * 10], 1000 >> 8);
}

TEST(OutlineRecord, WordsOfOneContourWithOddBox) {
  GlyphOutline outline;
  outline.xMin = -7;
  outline.yMin = -3;
  outline.xMax = 101;
  outline.yMax = 33;
  outline.contourFirstPoints = {1};
  outline.contourPointCounts = {2};
  outline.points = {{-1, 1}, {5, -4}};
  // One contour (c = 1) of two points (n = 2) makes 21 + 6c + 2n = 31 words. Word 1 is 2n + 33 =
  // 37, word 18 is 6c + 2 = 8, and the word before the points is 2n + 2 = 6.
  std::vector<uint8_t> bytes = BuildOutlineRecord(130, 333, outline);
  std::vector<int16_t> words;
  for (size_t i = 0; i < bytes.size(); i += 2)
    words.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
  EXPECT_EQ(words,
            (std::vector<int16_t>{0,   37, 3,  130, 0, 12, 1, 2,
                                  166,  // 333 / 2
                                  -3,   // -7 / 2 toward zero
                                  54,   // 108 / 2
                                  116,  // (333 - 101) / 2
                                  0,   54, -1, 16,  1, 0,  8, 0, 3, -1, 0, 0, 2,  // the contour
                                  0,   6,  -1, 1,   5, -4}));
}

}  // namespace
}  // namespace ttf2kq
