/*
 * Checks WritePng from the outside: pictures go to a temporary file row by row, come back through
 * libpng's reader and are compared with the pixels handed in. Row callbacks keep a running counter
 * as their row number, so they rely on being called once a row, from the top down. Sample depends
 * on position alone, which lets a check recompute a picture instead of storing it. Further tests
 * compare whole files across thread counts, weigh sizes against libpng's own output and make the
 * source or the disk fail.
 */
#include "png/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

namespace korv {
namespace {

struct ReadBack {
  uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0;
  std::vector<uint8_t> rgb;
  PngText text;
};

// Reads the file back through libpng's own reader.
bool Read(std::FILE* file, ReadBack& out) {
  std::rewind(file);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no handlers given, libpng prints its error and jumps back here; the structs are freed and
  // the caller sees false, with out perhaps partly filled.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.depth = png_get_bit_depth(png, info);
  out.colourType = png_get_color_type(png, info);
  out.rgb.resize(size_t(out.width) * out.height * 3);
  for (uint32_t y = 0; y < out.height; ++y)
    png_read_row(png, &out.rgb[size_t(y) * out.width * 3], nullptr);
  // Reads on through the file's last chunks, so text stored after the pixels is in info before
  // png_get_text looks.
  png_read_end(png, info);
  png_textp text = nullptr;
  int count = png_get_text(png, info, &text, nullptr);
  for (int i = 0; i < count; ++i) out.text.emplace_back(text[i].key, text[i].text);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

PngOptions Options(int level, unsigned threads, PngText text = {}) {
  PngOptions options;
  options.level = level;
  options.threads = threads;
  options.text = std::move(text);
  return options;
}

TEST(PngWriterTest, RowsComeBackAsHandedInWithTheText) {
  constexpr uint32_t kWidth = 5, kHeight = 3;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  uint32_t y = 0;
  const Status written = WritePng(file, kWidth, kHeight,
                                  [&](uint8_t* rgb) {
                                    // Rows hold 0 to 14, 50 to 64 and 100 to 114: the ranges never
                                    // meet, so a row swapped or shifted by one shows up in the
                                    // comparison.
                                    for (uint32_t i = 0; i < kWidth * 3; ++i)
                                      rgb[i] = uint8_t(y * 50 + i);
                                    ++y;
                                    return Status{};
                                  },
                                  Options(kDefaultPngLevel, 0, {{"display", "18"}, {"graphics", "on"}}));
  ASSERT_TRUE(written) << written.GetError().text;
  EXPECT_EQ(y, kHeight);  // one call a row, no more
  ReadBack back;
  ASSERT_TRUE(Read(file, back));
  std::fclose(file);
  EXPECT_EQ(back.width, kWidth);
  EXPECT_EQ(back.height, kHeight);
  EXPECT_EQ(back.depth, 8);
  EXPECT_EQ(back.colourType, PNG_COLOR_TYPE_RGB);
  for (uint32_t row = 0; row < kHeight; ++row) {
    for (uint32_t i = 0; i < kWidth * 3; ++i) {
      EXPECT_EQ(back.rgb[row * kWidth * 3 + i], uint8_t(row * 50 + i)) << row << " " << i;
    }
  }
  EXPECT_EQ(back.text, (PngText{{"display", "18"}, {"graphics", "on"}}));
}

TEST(PngWriterTest, APictureHeldWholeGoesOutRowByRow) {
  constexpr uint32_t kWidth = 3, kHeight = 4;
  std::vector<uint8_t> picture(kWidth * kHeight * 3);
  // 36 bytes from 0 to 35 * 7 = 245: nothing wraps, so each value is unique and a misplaced byte
  // is noticed.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(WritePng(file, kWidth, kHeight, RowsOf(picture.data(), kWidth)));
  ReadBack back;
  ASSERT_TRUE(Read(file, back));
  std::fclose(file);
  EXPECT_EQ(back.rgb, picture);
  EXPECT_TRUE(back.text.empty());
}

TEST(PngWriterTest, TheSourcesErrorAndLibpngsOwnAreHandedBack) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  int rows = 0;
  const Status stopped = WritePng(file, 4, 10, [&](uint8_t*) -> Status {
    if (++rows == 3) return Error{"changed while it was read", 7};
    return {};
  });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(rows, 3);  // no row is asked for after the failing one
  EXPECT_EQ(stopped.GetError().text, "changed while it was read");
  EXPECT_EQ(stopped.GetError().code, 7);

  const Status empty = WritePng(file, 0, 10, [](uint8_t*) { return Status{}; });
  ASSERT_FALSE(empty);
  // rfind from position 0 can match only at the very start, so this tests the prefix and leaves
  // the wording after it open.
  EXPECT_EQ(empty.GetError().text.rfind("PNG: ", 0), 0u) << empty.GetError().text;
  std::fclose(file);
}

// Bands, gradients and noise: strips that compress unlike each other.
uint8_t Sample(uint32_t x, uint32_t y, uint32_t c) {
  // The kind of row changes in a cycle of 97: 30 flat, 30 gradient, 37 noise. Row 100 is 3 into
  // its cycle, so it is flat at 1 * 40 + c * 60, or 40, 100, 160; row 130 is 33 in, and x = 10, c
  // = 2 gives 270, wrapped to 14.
  if (y % 97 < 30) return uint8_t((y / 97) * 40 + c * 60);
  if (y % 97 < 60) return uint8_t(x + y * c);
  uint32_t h = (x * 2654435761u) ^ (y * 40503u) ^ (c * 97u);
  return uint8_t(h >> 13);
}

// Returns the written file's bytes for comparing one set of options with another, and checks on
// the way that they decode to Sample's pixels.
std::vector<uint8_t> WriteToMemory(uint32_t width, uint32_t height, const PngOptions& options) {
  std::FILE* file = std::tmpfile();
  uint32_t y = 0;
  const Status written = WritePng(file, width, height,
                                  [&](uint8_t* rgb) {
                                    for (uint32_t x = 0; x < width; ++x)
                                      for (uint32_t c = 0; c < 3; ++c) rgb[x * 3 + c] = Sample(x, y, c);
                                    ++y;
                                    return Status{};
                                  },
                                  options);
  EXPECT_TRUE(written);
  std::vector<uint8_t> bytes(size_t(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  ReadBack back;
  EXPECT_TRUE(Read(file, back));  // libpng checks every CRC and the zlib checksum
  std::fclose(file);
  EXPECT_EQ(back.width, width);
  EXPECT_EQ(back.height, height);
  // Mismatches are counted, not expected one by one, so a broken picture gives one failure line
  // instead of up to millions.
  size_t wrong = 0;
  for (uint32_t row = 0; row < height; ++row)
    for (uint32_t i = 0; i < width * 3; ++i)
      wrong += back.rgb[(size_t(row) * width) * 3 + i] != Sample(i / 3, row, i % 3);
  EXPECT_EQ(wrong, 0u);
  return bytes;
}

// A full disk: a small picture only fails when the buffer is flushed at the
// end, a large one at its first strip, after which no row is asked for.
TEST(PngWriterTest, AFailedWriteIsAnErrorNamingItsCause) {
  struct Case {
    uint32_t width, height;
  };
  for (const Case& c : {Case{5, 3}, Case{1000, 2000}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Linux's /dev/full opens normally and refuses writes with ENOSPC once stdio passes its buffer
    // on.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    uint32_t y = 0;
    const Status written = WritePng(
        full, c.width, c.height,
        [&](uint8_t* rgb) {
          for (uint32_t i = 0; i < c.width * 3; ++i) rgb[i] = Sample(i / 3, y, i % 3);
          ++y;
          return Status{};
        },
        Options(kDefaultPngLevel, 1));
    std::fclose(full);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.GetError().text, "cannot be written: disk full");
    EXPECT_EQ(written.GetError().cause, ENOSPC);
    // The 5 x 3 picture's 45 bytes may all be taken before the flush fails, so only the large one
    // must stop early.
    if (c.height > 3) {
      EXPECT_LT(y, c.height);
    }
  }
}

TEST(PngWriterTest, StripsCompressedOnManyThreadsMakeOneStreamWhateverTheThreads) {
  // About 2 MB of rows: several strips, each primed with the one before.
  struct Case {
    uint32_t width, height;
  };
  for (const Case& c : {Case{1000, 700}, Case{7, 20000}, Case{30000, 3}}) {
    for (int level : {0, 1, 6, 9}) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " +
                   std::to_string(level));
      if (level == 9 && c.width == 7) continue;  // slow, and nothing new
      const std::vector<uint8_t> alone = WriteToMemory(c.width, c.height, Options(level, 1));
      for (unsigned threads : {2u, 7u}) {
        EXPECT_EQ(WriteToMemory(c.width, c.height, Options(level, threads)), alone)
            << threads << " threads";
      }
    }
  }
}

// The same rows written by libpng itself at zlib's level 6 with its own
// choice of filters, as image programs write them.
size_t LibpngsSize(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
  std::FILE* file = std::tmpfile();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error ends in size 0, which no written PNG can be at or below, so the caller's
  // comparison fails instead of passing by accident.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return 0;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, &rgb[size_t(y) * width * 3]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  const size_t size = size_t(std::ftell(file));
  std::fclose(file);
  return size;
}

TEST(PngWriterTest, NoLargerThanLibpngsOwnOnPhotographsAndDrawings) {
  // Photographs' strips are deflated on their own, drawings' primed with
  // the rows in front of them and unfiltered where their text repeats; a
  // small picture's strips get every trial, a larger one's grain the
  // longer search: none is larger than libpng writes it.
  auto photograph = [](uint32_t x, uint32_t y, uint32_t c) {
    // A sensor's grain: a few levels either way, small ones the likeliest.
    uint32_t bits = x * 2654435761u ^ y * 40503u ^ c * 97u;
    bits = (bits ^ bits >> 15) * 2246822519u;
    // The set bits among 16 mixed ones number 0 to 16 and cluster around 8, so the grain runs from
    // -8 to 8 and is mostly near 0; nine set bits give +1.
    const int grain = std::popcount(bits >> 16) - 8;
    // Near a channel's dark edge a negative sum wraps: 0 with a grain of -2 becomes 254. The
    // bright end stays in range, as 1199 / 5 = 239 plus 8 is 247.
    return uint8_t((c == 0 ? x / 5 : c == 1 ? y / 4 : (x + y) / 9) + grain);
  };
  auto drawing = [](uint32_t x, uint32_t y, uint32_t c) {
    // Text sits in cells of 8 x 16 pixels, filling 6 x 10 of each, and about 7 cells in 11 carry
    // it. The cell at x = 16, y = 0 gives 2 * 7 % 11 = 3 and has text; the one at x = 8 gives 7
    // and stays background.
    if (y % 16 < 10 && x % 8 < 6 && ((x / 8 * 7 + y / 16 * 3) % 11) < 7) {
      constexpr uint8_t kGlyphs[4] = {0x3C, 0x66, 0x7E, 0x18};
      const bool ink = (kGlyphs[(x / 8 + y / 16) % 4] >> (x % 8)) & 1 && (y % 16) % 3 != 1;
      return uint8_t(ink ? 255 - c * 80 : 40);
    }
    return uint8_t((x / 300 + y / 200) % 3 == 0 ? 170 : 40 + c * 20);
  };
  // Smooth shading with a grain of 0 to 2 in one channel, three pixels of five.
  auto grainy = [](uint32_t x, uint32_t y, uint32_t c) {
    uint32_t bits = x * 2654435761u ^ y * 40503u;
    bits = (bits ^ bits >> 15) * 2246822519u;
    // Along a row x * 7 steps through all five remainders, so three of any five neighbours
    // qualify; the sum below adds the grain to channel 0 alone.
    const uint32_t grain = (x * 7 + y * 13) % 5 < 3 ? (bits >> 16) % 3 : 0;
    return uint8_t(c == 2 ? x / 8 : c == 1 ? y / 4 : (x + y) / 40 + grain);
  };
  struct Case {
    const char* name;
    uint8_t (*sample)(uint32_t, uint32_t, uint32_t);
    uint32_t width, height;
  };
  // The unary plus turns a lambda without captures into the plain function pointer that Case
  // holds.
  for (const Case& c : {Case{"photograph", +photograph, 1200, 900},
                        Case{"drawing", +drawing, 1200, 900},
                        Case{"grainy, beyond a small picture's trials", +grainy, 2000, 900}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rgb(size_t(c.width) * c.height * 3);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t i = 0; i < c.width * 3; ++i)
        rgb[(size_t(y) * c.width) * 3 + i] = c.sample(i / 3, y, i % 3);
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(
        WritePng(file, c.width, c.height, RowsOf(rgb.data(), c.width), Options(kDefaultPngLevel, 3)));
    // Taken before Read, which moves the position.
    const size_t ours = size_t(std::ftell(file));
    ReadBack back;
    ASSERT_TRUE(Read(file, back));
    std::fclose(file);
    EXPECT_EQ(back.rgb, rgb);
    const size_t libpngs = LibpngsSize(c.width, c.height, rgb);
    EXPECT_LE(ours, libpngs);
  }
}

TEST(PngWriterTest, ASourceErrorInAnyStripStopsTheThreads) {
  std::FILE* file = std::tmpfile();
  uint32_t rows = 0;
  const Status stopped = WritePng(
      file, 800, 2000,
      [&](uint8_t* rgb) -> Status {
        std::fill(rgb, rgb + 2400, uint8_t(rows));
        if (++rows == 1500) return Error{"the data ends in line 1499", 1};
        return {};
      },
      Options(kDefaultPngLevel, 5));
  std::fclose(file);
  ASSERT_FALSE(stopped);
  // The failing call is counted before it returns, and the count stays at 1500 of 2000 rows: none
  // is asked for after the error, even with five threads requested.
  EXPECT_EQ(rows, 1500u);
  EXPECT_EQ(stopped.GetError().text, "the data ends in line 1499");
}

}  // namespace
}  // namespace korv
