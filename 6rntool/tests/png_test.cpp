// png: the picture a viewer shows, top line first, for both layouts; the
// PNG is read back with libpng and set against the decoded pixels.
#include <gtest/gtest.h>

#include "6rntool/tests/tool.h"
#include "common/six_rn.h"

namespace sixrntool::testing {
namespace {

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { RemoveDir(dir); }
  std::string dir;
};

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

  WriteFile(dir + "/in.6rn", MakeSixRn(2, 1, korv::six_rn::kPlain, {1, 2, 3, 0, 4, 5, 6, 77}));
  ASSERT_EQ(RunTool(dir, {"png", "in.6rn", "out.png"}).status, 0);
  EXPECT_EQ(ReadPng(dir + "/out.png"), (Picture{2, 1, {{1, 2, 3}, {4, 5, 6}}}));
}

TEST_F(PngTest, MalformedAndEmptyPicturesAreRefused) {
  struct Case {
    Bytes file;
    std::string message;
  };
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
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.6rn"}));
  }
}

}  // namespace
}  // namespace sixrntool::testing
