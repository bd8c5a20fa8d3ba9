// encode from JPEG: files made here with libjpeg (baseline, progressive,
// grey, CMYK, each EXIF orientation) go through 6rntool and come back as
// PNG; the pixels are set against libjpeg's own decode of the same file,
// turned by hand for the orientations.
#include <gtest/gtest.h>

// clang-format off: jpeglib.h needs the standard types declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <string>

#include "6rntool/jpeg_reader.h"
#include "6rntool/tests/tool.h"

namespace sixrntool::testing {
namespace {

enum class Kind { kBaseline, kProgressive, kGrey, kCmyk };

// An APP1 segment with only an orientation tag, in either byte order.
Bytes ExifSegment(int orientation, bool little) {
  Bytes s = {'E', 'x', 'i', 'f', 0, 0};
  auto word = [&](uint32_t v) {
    if (little) {
      s.push_back(uint8_t(v)), s.push_back(uint8_t(v >> 8));
    } else {
      s.push_back(uint8_t(v >> 8)), s.push_back(uint8_t(v));
    }
  };
  s.push_back(little ? 'I' : 'M'), s.push_back(little ? 'I' : 'M');
  word(42), word(little ? 8 : 0), word(little ? 0 : 8);  // the first IFD at 8
  word(2);                                               // two entries
  word(0x010F), word(2), word(1), word(0), word(0), word(0);  // Make, ASCII: passed over
  word(0x0112), word(3), word(little ? 1 : 0), word(little ? 0 : 1), word(uint32_t(orientation)), word(0);
  return s;
}

Bytes MakeJpeg(const Picture& p, Kind kind, int orientation = 1) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &memory, &size);
  info.image_width = p.width;
  info.image_height = p.height;
  info.input_components = kind == Kind::kGrey ? 1 : kind == Kind::kCmyk ? 4 : 3;
  info.in_color_space = kind == Kind::kGrey ? JCS_GRAYSCALE : kind == Kind::kCmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (kind == Kind::kProgressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (orientation != 1) {
    const Bytes exif = ExifSegment(orientation, orientation % 2 == 0);
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  }
  Bytes row(size_t(p.width) * info.input_components);
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      const Rgb& c = p.pixels[size_t(y) * p.width + x];
      if (kind == Kind::kGrey) {
        row[x] = c[1];
      } else if (kind == Kind::kCmyk) {
        // Stored inverted, as the tools that write CMYK JPEGs store it: the
        // value is the paper left, so with K at 255 (no black) it is the colour.
        row[4 * x] = c[0], row[4 * x + 1] = c[1], row[4 * x + 2] = c[2], row[4 * x + 3] = 255;
      } else {
        std::copy(c.begin(), c.end(), &row[3 * x]);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes file(memory, memory + size);
  std::free(memory);
  return file;
}

// libjpeg's own decode, as RGB in stored order.
Picture DecodeJpeg(const Bytes& file) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  Picture p{info.output_width, info.output_height, {}};
  Bytes row(size_t(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (uint32_t x = 0; x < p.width; ++x) {
      if (cmyk) {
        const uint32_t k = row[4 * x + 3];
        p.pixels.push_back({uint8_t(row[4 * x] * k / 255), uint8_t(row[4 * x + 1] * k / 255),
                            uint8_t(row[4 * x + 2] * k / 255)});
      } else {
        p.pixels.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return p;
}

// The stored picture as the orientation says it is to be seen.
Picture Upright(const Picture& s, int orientation) {
  const bool turned = orientation >= 5;
  Picture p{turned ? s.height : s.width, turned ? s.width : s.height, {}};
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      // Where the stored picture's pixel lands, orientation by orientation:
      // 2 mirror, 3 half turn, 4 flip, 5 transpose, 6 quarter turn clockwise,
      // 7 transverse, 8 quarter turn anticlockwise.
      const uint32_t W = s.width, H = s.height;
      uint32_t sx = x, sy = y;
      if (orientation == 2) sx = W - 1 - x;
      if (orientation == 3) sx = W - 1 - x, sy = H - 1 - y;
      if (orientation == 4) sy = H - 1 - y;
      if (orientation == 5) sx = y, sy = x;
      if (orientation == 6) sx = y, sy = H - 1 - x;
      if (orientation == 7) sx = W - 1 - y, sy = H - 1 - x;
      if (orientation == 8) sx = W - 1 - y, sy = x;
      p.pixels.push_back(s.pixels[size_t(sy) * W + sx]);
    }
  }
  return p;
}

void ExpectClose(const Picture& shown, const Picture& expected, int tolerance) {
  ASSERT_EQ(shown.width, expected.width);
  ASSERT_EQ(shown.height, expected.height);
  int worst = 0;
  for (size_t k = 0; k < expected.pixels.size(); ++k) {
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(shown.pixels[k][c] - expected.pixels[k][c]));
  }
  EXPECT_LE(worst, tolerance);
}

class JpegTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { RemoveDir(dir); }

  Picture ThroughTheTool(const Bytes& jpeg) {
    WriteFile(dir + "/in.jpg", jpeg);
    Outcome o = RunTool(dir, {"encode", "in.jpg", "out.6rn"});
    EXPECT_EQ(o.status, 0) << o.err;
    o = RunTool(dir, {"png", "out.6rn", "out.png"});
    EXPECT_EQ(o.status, 0) << o.err;
    return ReadPng(dir + "/out.png");
  }
  std::string dir;
};

TEST_F(JpegTest, EveryKindComesOutAsLibjpegDecodesIt) {
  const Picture picture = BandsAndNoise(67, 45, 9);
  for (Kind kind : {Kind::kBaseline, Kind::kProgressive, Kind::kGrey, Kind::kCmyk}) {
    SCOPED_TRACE(int(kind));
    const Bytes jpeg = MakeJpeg(picture, kind);
    const Picture expected = DecodeJpeg(jpeg);
    ExpectClose(ThroughTheTool(jpeg), expected, 1);
    if (kind != Kind::kGrey) ExpectClose(expected, picture, 200);  // still the same picture
  }
}

TEST_F(JpegTest, TheExifOrientationTurnsThePictureUpright) {
  // Wider than high, so a turn shows in the size as well as in the pixels.
  const Picture picture = BandsAndNoise(40, 24, 4);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const Bytes jpeg = MakeJpeg(picture, Kind::kBaseline, orientation);
    ExpectClose(ThroughTheTool(jpeg), Upright(DecodeJpeg(jpeg), orientation), 1);
  }
}

TEST_F(JpegTest, OrientationIsReadFromEitherByteOrderAndNotTrustedBeyondTheSegment) {
  for (bool little : {true, false}) {
    const Bytes s = ExifSegment(6, little);
    EXPECT_EQ(ExifOrientation(s.data(), s.size()), 6);
    for (size_t cut = 0; cut < s.size(); ++cut) EXPECT_EQ(ExifOrientation(s.data(), cut), 1) << cut;
  }
  Bytes nine = ExifSegment(9, true);  // no such orientation
  EXPECT_EQ(ExifOrientation(nine.data(), nine.size()), 1);
}

TEST_F(JpegTest, ATruncatedJpegIsRefusedAndLeavesNothing) {
  Bytes jpeg = MakeJpeg(BandsAndNoise(64, 64, 2), Kind::kBaseline);
  jpeg.resize(jpeg.size() / 2);
  WriteFile(dir + "/in.jpg", jpeg);
  Outcome o = RunTool(dir, {"encode", "in.jpg", "out.6rn"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("6rntool: in.jpg: JPEG: "), std::string::npos) << o.err;
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.jpg"}));
}

}  // namespace
}  // namespace sixrntool::testing
