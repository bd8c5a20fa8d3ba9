// The writer's files read back by the readers people use: Pillow,
// ImageMagick and GdkPixbuf, each where it is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "png/png_writer.h"

namespace korv {
namespace {

// What `command` writes on its standard output.
std::vector<uint8_t> OutputOf(const std::string& command) {
  // An empty result stands for a pipe that could not be opened as well as for a command that
  // printed nothing; either way the comparison with the picture's 2,700,000 bytes fails.
  std::vector<uint8_t> out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  uint8_t buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.insert(out.end(), buffer, buffer + got);
  }
  pclose(pipe);
  return out;
}

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

struct Written {
  std::string path;
  uint32_t width, height;
  std::vector<uint8_t> rgb;
};

// A grainy photograph above a drawing of flat blocks and repeated marks:
// strips of both kinds, each deflated its own way, in one stream.
Written Picture() {
  // The process id keeps test processes that run at once from overwriting each other's file.
  Written w{testing::TempDir() + "readers_" + std::to_string(getpid()) + ".png", 1000, 900, {}};
  w.rgb.resize(size_t(w.width) * w.height * 3);
  // At 3000 bytes a row, the writer puts 174 rows in a strip, so 900 rows make six. The third
  // holds rows 348 to 521, which straddle the change at row 450: 102 photograph rows against 72
  // drawn ones.
  for (uint32_t y = 0; y < w.height; ++y) {
    for (uint32_t x = 0; x < w.width; ++x) {
      for (uint32_t c = 0; c < 3; ++c) {
        uint32_t bits = (x * 2654435761u) ^ (y * 40503u) ^ (c * 97u);
        bits = (bits ^ bits >> 15) * 2246822519u;
        // The shift leaves 0 to 7 of grain on a gradient that wraps at 256.
        const uint8_t photograph = uint8_t(x / 4 + y / 5 * c + (bits >> 29));
        const uint8_t drawing =
            (x % 16 < 9 && y % 12 < 7) ? uint8_t(250 - c * 90) : uint8_t(30 + c * 40);
        w.rgb[(size_t(y) * w.width + x) * 3 + c] = y < 450 ? photograph : drawing;
      }
    }
  }
  std::FILE* file = std::fopen(w.path.c_str(), "wb");
  PngOptions options;
  // A fixed count above one brings in the writer's thread pool even on a single core.
  options.threads = 3;
  EXPECT_TRUE(WritePng(file, w.width, w.height, RowsOf(w.rgb.data(), w.width), options));
  std::fclose(file);
  return w;
}

class PngReadersTest : public testing::Test {
 protected:
  // The picture is written once for the whole suite; the tests only read it, so their order does
  // not matter.
  static void SetUpTestSuite() { written_ = new Written(Picture()); }
  static void TearDownTestSuite() {
    std::remove(written_->path.c_str());
    delete written_;
  }
  static Written* written_;
};
Written* PngReadersTest::written_ = nullptr;

TEST_F(PngReadersTest, PillowReadsThePixels) {
  if (!Installed("/usr/bin/python3") ||
      std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no Pillow";
  }
  EXPECT_EQ(OutputOf("/usr/bin/python3 -c 'import sys; from PIL import Image; "
                     "sys.stdout.buffer.write(Image.open(sys.argv[1]).tobytes())' " +
                     written_->path),
            written_->rgb);
}

TEST_F(PngReadersTest, ImageMagickReadsThePixels) {
  if (!Installed("convert")) GTEST_SKIP() << "no ImageMagick";
  // Raw 8-bit samples without a header compare directly with the source bytes.
  EXPECT_EQ(OutputOf("convert " + written_->path + " -depth 8 rgb:- 2>/dev/null"), written_->rgb);
}

TEST_F(PngReadersTest, GdkPixbufReadsThePixels) {
  if (!Installed("gdk-pixbuf-pixdata")) GTEST_SKIP() << "no GdkPixbuf";
  // A pixdata file: a header of six big-endian words (the fifth the row
  // stride), then the rows.
  const std::string pixdata = written_->path + ".pixdata";
  ASSERT_EQ(std::system(("gdk-pixbuf-pixdata " + written_->path + " " + pixdata).c_str()), 0);
  const std::vector<uint8_t> bytes = OutputOf("cat " + pixdata);
  std::remove(pixdata.c_str());
  // Six words of four bytes: the stride's bytes, 12 to 15, can be read only after this check.
  ASSERT_GE(bytes.size(), 24u);
  const size_t stride =
      size_t(bytes[12]) << 24 | size_t(bytes[13]) << 16 | size_t(bytes[14]) << 8 | bytes[15];
  const size_t rowBytes = size_t(written_->width) * 3;
  ASSERT_GE(stride, rowBytes);
  // The last row need not be padded to the stride, so only its pixels are required.
  ASSERT_GE(bytes.size(), 24 + stride * (written_->height - 1) + rowBytes);
  // Counting gives one failure instead of up to 2,700,000.
  size_t wrong = 0;
  for (uint32_t y = 0; y < written_->height; ++y)
    for (size_t i = 0; i < rowBytes; ++i)
      wrong += bytes[24 + stride * y + i] != written_->rgb[y * rowBytes + i];
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace korv
