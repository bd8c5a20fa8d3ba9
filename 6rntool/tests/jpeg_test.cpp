// encode from JPEG: files made here with libjpeg (baseline, progressive,
// grey, CMYK, each EXIF orientation) go through 6rntool and come back as
// PNG; the pixels are set against libjpeg's own decode of the same file,
// turned by hand for the orientations. Good files damaged here in the ways
// files are damaged are refused with libjpeg's words.
#include <gtest/gtest.h>

// clang-format off: jpeglib.h needs the standard types declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "6rntool/png_jpeg/jpeg_reader.h"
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

// `tune` sets what the defaults do not (restart markers, a scan script).
Bytes MakeJpeg(const Picture& p, Kind kind, int orientation = 1,
               const std::function<void(jpeg_compress_struct&)>& tune = {}) {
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
  if (tune) tune(info);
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

// CMYK without the Adobe segment that says it is stored inverted is read
// inverted all the same, as the tools that write such files store it.
TEST_F(JpegTest, CmykWithoutAnAdobeSegmentIsReadInvertedToo) {
  const Picture picture = BandsAndNoise(33, 20, 5);
  const Bytes marked = MakeJpeg(picture, Kind::kCmyk);
  const Bytes unmarked = MakeJpeg(
      picture, Kind::kCmyk, 1, [](jpeg_compress_struct& info) { info.write_Adobe_marker = FALSE; });
  ASSERT_NE(marked, unmarked);
  ExpectClose(ThroughTheTool(unmarked), ThroughTheTool(marked), 0);
  ExpectClose(ThroughTheTool(unmarked), picture, 200);
}

// A warning about a marker's fields alone leaves the pixels whole: the
// picture is read.
TEST_F(JpegTest, ANewerJfifRevisionIsReadAsTheSamePicture) {
  const Picture picture = BandsAndNoise(21, 13, 3);
  const Bytes newer = MakeJpeg(picture, Kind::kBaseline, 1,
                               [](jpeg_compress_struct& info) { info.JFIF_major_version = 2; });
  ExpectClose(ThroughTheTool(newer), DecodeJpeg(MakeJpeg(picture, Kind::kBaseline)), 0);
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

// Where the segment with `marker` starts, from `from` on: segments are
// walked by their lengths, entropy-coded data by its bytes (0xFF 0x00 and
// restart markers are data).
size_t MarkerAt(const Bytes& jpeg, uint8_t marker, size_t from = 2) {
  for (size_t at = from; at + 1 < jpeg.size(); ++at) {
    if (jpeg[at] != 0xFF || jpeg[at + 1] == 0x00 || (jpeg[at + 1] & 0xF8) == 0xD0) continue;
    if (jpeg[at + 1] == marker) return at;
    if (jpeg[at + 1] != 0xD9 && at + 3 < jpeg.size()) at += 1 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  ADD_FAILURE() << "no marker " << int(marker);
  return jpeg.size();
}

// Where the entropy-coded data of the scan whose header is at `sos` ends.
size_t ScanEnd(const Bytes& jpeg, size_t sos) {
  for (size_t at = sos + 2 + (jpeg[sos + 2] << 8 | jpeg[sos + 3]); at + 1 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && jpeg[at + 1] != 0x00 && (jpeg[at + 1] & 0xF8) != 0xD0) return at;
  }
  return jpeg.size();
}

constexpr uint8_t kSof0 = 0xC0, kSos = 0xDA, kEoi = 0xD9;

Bytes Joined(std::vector<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
Bytes Slice(const Bytes& b, size_t from, size_t to) {
  return Bytes(b.begin() + from, b.begin() + to);
}

TEST_F(JpegTest, ADamagedJpegIsRefusedWithLibjpegsWordsAndLeavesNothing) {
  const Picture picture = BandsAndNoise(64, 64, 2);
  const Bytes baseline = MakeJpeg(picture, Kind::kBaseline);
  const Bytes progressive = MakeJpeg(picture, Kind::kProgressive);
  const Bytes restarts = MakeJpeg(picture, Kind::kBaseline, 1,
                                  [](jpeg_compress_struct& info) { info.restart_interval = 1; });
  const size_t sos = MarkerAt(baseline, kSos), eoi = MarkerAt(baseline, kEoi, sos);
  const size_t sof = MarkerAt(baseline, kSof0), sofEnd = MarkerAt(baseline, 0xC4, sof);
  const size_t firstScan = MarkerAt(progressive, kSos);
  const size_t secondScan = ScanEnd(progressive, firstScan);
  Bytes stripped;
  for (size_t at = 0; at < restarts.size(); ++at) {
    if (at + 1 < restarts.size() && restarts[at] == 0xFF && (restarts[at + 1] & 0xF8) == 0xD0) {
      ++at;
    } else {
      stripped.push_back(restarts[at]);
    }
  }
  struct Case {
    const char* shape;
    Bytes file;
    std::string words;  // a regular expression
  };
  const Case cases[] = {
      {"the file ends early", Slice(baseline, 0, baseline.size() / 2),
       "Premature end of JPEG file"},
      {"a scan cut short before the next one",
       Joined({Slice(progressive, 0, (firstScan + secondScan) / 2),
               Slice(progressive, secondScan, progressive.size())}),
       "Corrupt JPEG data: premature end of data segment"},
      {"a second frame header after the scan",
       Joined({Slice(baseline, 0, eoi), Slice(baseline, sof, sofEnd), {0xFF, kEoi}}),
       "Invalid JPEG file structure: two SOF markers"},
      {"stray bytes before a marker",
       Joined({Slice(baseline, 0, sos), {0x12, 0x34, 0x56}, Slice(baseline, sos, baseline.size())}),
       "Corrupt JPEG data: 3 extraneous bytes before marker 0xda"},
      {"data that ends early, closed by an end marker",
       Joined({Slice(baseline, 0, (sos + eoi) / 2), {0xFF, kEoi}}),
       "Corrupt JPEG data: premature end of data segment"},
      // libjpeg passes over the data after the first interval looking for its marker.
      {"restart markers stripped", stripped,
       "Corrupt JPEG data: [0-9]+ extraneous bytes before marker 0xd9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    WriteFile(dir + "/in.jpg", c.file);
    Outcome o = RunTool(dir, {"encode", "in.jpg", "out.6rn"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(std::regex_match(o.err, std::regex("6rntool: in\\.jpg: " + c.words + "\n")))
        << o.err;
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.jpg"}));
  }
}

// A script of progressive scans for three components: the DC and then each
// AC coefficient of each component on its own, first at `bits` bits below
// full precision, then refined a bit a scan: (bits + 1) * 190 scans.
std::vector<jpeg_scan_info> ManyScans(int bits) {
  std::vector<jpeg_scan_info> script;
  auto add = [&](std::vector<int> components, int coefficient) {
    for (int ah = 0; ah <= bits; ++ah) {
      jpeg_scan_info scan{};
      scan.comps_in_scan = int(components.size());
      std::copy(components.begin(), components.end(), scan.component_index);
      scan.Ss = scan.Se = coefficient;
      scan.Ah = ah == 0 ? 0 : bits - ah + 1;
      scan.Al = bits - ah;
      script.push_back(scan);
    }
  };
  add({0, 1, 2}, 0);
  for (int component = 0; component < 3; ++component) {
    for (int coefficient = 1; coefficient < 64; ++coefficient) add({component}, coefficient);
  }
  return script;
}

Bytes WithScript(const Picture& picture, const std::vector<jpeg_scan_info>& script) {
  return MakeJpeg(picture, Kind::kBaseline, 1, [&](jpeg_compress_struct& info) {
    info.scan_info = script.data();
    info.num_scans = int(script.size());
  });
}

TEST_F(JpegTest, AProgressiveJpegOfMoreThanAThousandScansIsRefused) {
  const Picture picture = BandsAndNoise(16, 16, 3);
  const std::vector<jpeg_scan_info> tooMany = ManyScans(10);
  ASSERT_EQ(tooMany.size(), 2090u);
  WriteFile(dir + "/in.jpg", WithScript(picture, tooMany));
  Outcome o = RunTool(dir, {"encode", "in.jpg", "out.6rn"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "6rntool: in.jpg: more than 1000 scans (a progressive picture needs a few dozen at "
            "most)\n");
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.jpg"}));

  const std::vector<jpeg_scan_info> fewer = ManyScans(4);
  ASSERT_EQ(fewer.size(), 950u);
  const Bytes jpeg = WithScript(picture, fewer);
  ExpectClose(ThroughTheTool(jpeg), DecodeJpeg(jpeg), 1);
}

}  // namespace
}  // namespace sixrntool::testing
