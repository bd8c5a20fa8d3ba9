// A file that is plainly another kind is named as such by info and png,
// instead of a width and a layout read from its bytes; one with a 6RN
// layout byte is read as a 6RN whatever its first bytes are.
#include <gtest/gtest.h>

#include "6rntool/tests/tool.h"
#include "codec/six_rn.h"

namespace sixrntool::testing {
namespace {

class ForeignFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { RemoveDir(dir); }
  std::string dir;
};

Bytes Opening(const std::string& first) {
  Bytes bytes(first.begin(), first.end());
  bytes.resize(2000, 0x41);
  return bytes;
}

TEST_F(ForeignFilesTest, InfoAndPngNameTheKind) {
  const struct {
    Bytes file;
    std::string kind;
  } cases[] = {
      {Opening("\x89PNG\r\n\x1a\n"), "a PNG file"},
      {Opening("\xff\xd8\xff\xe0"), "a JPEG file"},
      {Opening("GIF89a"), "a GIF file"},
      {Opening("BM"), "a BMP file"},
      {Opening(std::string("II*\0", 4)), "a TIFF file"},
      {Opening("[Board]\n"), "a text file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    WriteFile(dir + "/f.6rn", c.file);
    const std::string said = "not a 6RN picture (it looks like " + c.kind + ")";
    Outcome info = RunTool(dir, {"info", "f.6rn"});
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.out, "f.6rn: " + said + "\n");
    Outcome png = RunTool(dir, {"png", "f.6rn", "f.png"});
    EXPECT_EQ(png.status, 1);
    EXPECT_EQ(png.err, "6rntool: f.6rn: " + said + "\n");
  }
}

TEST_F(ForeignFilesTest, AValidLayoutByteIsReadAsToday) {
  Bytes file = MakeSixRn(4, 1, korv::six_rn::kPlain, Bytes(16));
  const std::string png = "\x89PNG\r\n\x1a\n";
  std::copy(png.begin(), png.end(), file.begin());
  WriteFile(dir + "/f.6rn", file);
  Outcome info = RunTool(dir, {"info", "f.6rn"});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.out, "f.6rn: width 4, height 1, plain, 16 data bytes\n");
}

}  // namespace
}  // namespace sixrntool::testing
