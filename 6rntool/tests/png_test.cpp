// png: the picture a viewer shows, top line first, for both layouts; the
// PNG is read back with libpng and set against the decoded pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "6rntool/tests/tool.h"
#include "codec/six_rn.h"

namespace sixrntool::testing {
namespace {

// Drives the tool's png verb on files in a folder that is set up before each test and removed
// after it, then checks exit status, error text and the PNG's pixels. Input is either a generated
// TGA passed through encode first, or 6RN bytes built by hand where a test needs exact records or
// broken data. Pictures scaled with --size are held against AreaAverage, a slow reference that
// shares no code with the tool.
class PngTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { RemoveDir(dir); }
  std::string dir;
};

// The PNG is compared with decode's output and then with the source picture, so a mistake that
// decode and png had in common would still show.
TEST_F(PngTest, ShowsWhatDecodeGivesForBothLayouts) {
  const Picture picture = BandsAndNoise(123, 77, 5);
  WriteFile(dir + "/in.tga", MakeTga(picture, 24));
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "plain" : "encoded");
    std::vector<std::string> encode = {"encode", "in.tga", "pic.6rn"};
    if (plain) encode.push_back("--plain");
    ASSERT_EQ(RunTool(dir, encode).status, 0);
    ASSERT_EQ(RunTool(dir, {"decode", "pic.6rn", "pic.tga"}).status, 0);
    Outcome o = RunTool(dir, {"png", "pic.6rn", "pic.png"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const Picture shown = ReadPng(dir + "/pic.png");
    EXPECT_EQ(shown, TgaPicture(ReadFile(dir + "/pic.tga")));
    EXPECT_EQ(shown, picture);
  }
}

TEST_F(PngTest, RunsFillTheirLinesFromTheTop) {
  // Line 0: red 2 + green 1; line 1: blue 3. The alpha byte plays no part.
  WriteFile(dir + "/in.6rn", MakeSixRn(3, 2, korv::six_rn::kEncoded,
                                       Records({{255, 0, 0, 2}, {0, 255, 0, 1}, {0, 0, 255, 3}})));
  ASSERT_EQ(RunTool(dir, {"png", "in.6rn", "out.png"}).status, 0);
  const Picture expected{
      3, 2, {{255, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 255}, {0, 0, 255}}};
  EXPECT_EQ(ReadPng(dir + "/out.png"), expected);

  // The PNG of the first run is still in the folder, so this run also has to replace an existing
  // output.
  WriteFile(dir + "/in.6rn", MakeSixRn(2, 1, korv::six_rn::kPlain, {1, 2, 3, 0, 4, 5, 6, 77}));
  ASSERT_EQ(RunTool(dir, {"png", "in.6rn", "out.png"}).status, 0);
  EXPECT_EQ(ReadPng(dir + "/out.png"), (Picture{2, 1, {{1, 2, 3}, {4, 5, 6}}}));
}

TEST_F(PngTest, MalformedAndEmptyPicturesAreRefused) {
  struct Case {
    Bytes file;
    std::string message;
  };
  // One record of 3 pixels fills just one of the two lines; 20 bytes are one 4-byte pixel short; a
  // width of 0 calls for 0 bytes of data, so its size has to be refused in its own right.
  const Case cases[] = {
      {MakeSixRn(3, 2, korv::six_rn::kEncoded, Records({{1, 1, 1, 3}})),
       "6rntool: in.6rn: malformed: 1 records cannot make 2 lines\n"},
      {MakeSixRn(3, 2, korv::six_rn::kPlain, Bytes(20)),
       "6rntool: in.6rn: malformed: plain data of 20 bytes, not 4 x 3 x 2 = 24\n"},
      {MakeSixRn(0, 5, korv::six_rn::kPlain),
       "6rntool: in.6rn: Image has a width or height of 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(dir + "/in.6rn", c.file);
    Outcome o = RunTool(dir, {"png", "in.6rn", "out.png"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.message);
    // Only the input may remain: a refused picture leaves no output, not even a partial one.
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.6rn"}));
  }
}


// The area average worked out pixel by pixel from first principles: the
// share of each source pixel in the output pixel's area, in doubles.
Picture AreaAverage(const Picture& source, uint32_t width, uint32_t height) {
  Picture out{width, height, {}};
  // Source pixels per output pixel. From 37 to 8 wide this is 4.625, so output pixel 0 takes
  // source pixels 0 to 3 whole and 0.625 of pixel 4.
  const double sx = double(source.width) / width, sy = double(source.height) / height;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (uint32_t j = 0; j < source.height; ++j) {
        // The earlier end less the later start is the shared length; it is negative when the two
        // do not meet, hence the floor of 0.
        const double overlapY = std::max(0.0, std::min((y + 1) * sy, j + 1.0) - std::max(y * sy, double(j)));
        for (uint32_t i = 0; i < source.width && overlapY > 0; ++i) {
          const double overlapX =
              std::max(0.0, std::min((x + 1) * sx, i + 1.0) - std::max(x * sx, double(i)));
          const auto& p = source.pixels[size_t(j) * source.width + i];
          sum[0] += overlapX * overlapY * p[0];
          sum[1] += overlapX * overlapY * p[1];
          sum[2] += overlapX * overlapY * p[2];
        }
      }
      // The overlaps of one output pixel add up to this area, so dividing by it gives the mean.
      // Adding 0.5 makes the truncating cast round to nearest, and 255.5 still fits as 255.
      const double area = sx * sy;
      out.pixels.push_back({uint8_t(sum[0] / area + 0.5), uint8_t(sum[1] / area + 0.5),
                            uint8_t(sum[2] / area + 0.5)});
    }
  }
  return out;
}

TEST_F(PngTest, SizeMakesTheLongerSideFitByAveragingAreas) {
  struct Case {
    uint32_t width, height, size;
    uint32_t shownWidth, shownHeight;
  };
  // The shorter side scales with the longer one and is rounded: 23 x 8 / 37 = 4.97 gives 5.
  const Case cases[] = {
      {40, 20, 10, 10, 5},  // whole blocks of 4 x 4
      {37, 23, 8, 8, 5},    // source pixels shared between output pixels
      {5, 90, 16, 1, 16},   // the shorter side never falls below 1
      {30, 20, 30, 30, 20}, // already small enough: kept as it is
      {30, 20, 64, 30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " --size " +
                 std::to_string(c.size));
    const Picture picture = BandsAndNoise(c.width, c.height, 3);
    WriteFile(dir + "/in.tga", MakeTga(picture, 24));
    ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "pic.6rn"}).status, 0);
    Outcome o = RunTool(dir, {"png", "pic.6rn", "pic.png", "--size", std::to_string(c.size)});
    ASSERT_EQ(o.status, 0) << o.err;
    const Picture shown = ReadPng(dir + "/pic.png");
    // The sizes must be asserted before the pixel loop, which indexes the shown picture by the
    // expected one's count.
    ASSERT_EQ(shown.width, c.shownWidth);
    ASSERT_EQ(shown.height, c.shownHeight);
    const Picture expected = AreaAverage(picture, c.shownWidth, c.shownHeight);
    for (size_t k = 0; k < expected.pixels.size(); ++k) {
      for (int channel = 0; channel < 3; ++channel) {
        // Integer rounding against the doubles' may differ by one.
        ASSERT_NEAR(shown.pixels[k][channel], expected.pixels[k][channel], 1) << "pixel " << k;
      }
    }
  }
}

TEST_F(PngTest, SizeTakesAWholeNumberOfPixels) {
  WriteFile(dir + "/in.6rn", MakeSixRn(2, 1, korv::six_rn::kPlain, {1, 2, 3, 0, 4, 5, 6, 77}));
  // Both neighbours of the range 1 to 65535, a sign, trailing text and no digits at all. Status 2
  // marks a bad command line, where a refused picture gives 1.
  for (std::string bad : {"0", "65536", "-3", "12x", ""}) {
    Outcome o = RunTool(dir, {"png", "in.6rn", "out.png", "--size", bad});
    EXPECT_EQ(o.status, 2) << bad;
    EXPECT_NE(o.err.find("--size takes a number of pixels from 1 to 65535"), std::string::npos);
  }
  EXPECT_EQ(RunTool(dir, {"png", "in.6rn", "out.png", "--size"}).status, 2);
  // One check after all the runs is enough, as an output left by any of them would still be here.
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.6rn"}));
}

}  // namespace
}  // namespace sixrntool::testing
