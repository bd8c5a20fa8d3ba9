/*
 * Checks the PNG writer by writing to a temporary file and decoding the result with libpng's
 * reader. The first two tests compare pixels and text after a round trip, once from a callback and
 * once from a picture in memory. The last makes the row source fail, then libpng itself, and looks
 * at the errors returned.
 */
#include "common/base/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>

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
  // The writer leaves the stream at its end, and C wants a repositioning between writing and
  // reading the same stream.
  std::rewind(file);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // A libpng error while reading lands here and becomes false. The pixels and text belong to the
  // caller's object, so the jump skips no destructor of theirs.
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
  png_read_end(png, info);
  png_textp text = nullptr;
  int count = png_get_text(png, info, &text, nullptr);
  // The strings belong to the info structure, so they are copied before it is destroyed.
  for (int i = 0; i < count; ++i) out.text.emplace_back(text[i].key, text[i].text);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

TEST(PngWriterTest, RowsComeBackAsHandedInWithTheText) {
  constexpr uint32_t kWidth = 5, kHeight = 3;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  uint32_t y = 0;
  const Status written = WritePng(file, kWidth, kHeight,
                                  [&](uint8_t* rgb) {
                                    // Rows hold 0 to 14, 50 to 64 and 100 to 114, so a swapped,
                                    // repeated or shifted row would show up in the comparison.
                                    for (uint32_t i = 0; i < kWidth * 3; ++i)
                                      rgb[i] = uint8_t(y * 50 + i);
                                    ++y;
                                    return Status{};
                                  },
                                  {{"display", "18"}, {"graphics", "on"}});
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
  // The 36 bytes run from 0 to 245 without wrapping, so each value is different and a misplaced
  // byte cannot go unseen.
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
    // The third call fails after two rows have gone out. The code 7 shows that the source's error
    // comes back whole, not just its text.
    if (++rows == 3) return Error{"changed while it was read", 7};
    return {};
  });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(rows, 3);  // no row is asked for after the failing one
  EXPECT_EQ(stopped.GetError().text, "changed while it was read");
  EXPECT_EQ(stopped.GetError().code, 7);

  // A width of 0 makes libpng refuse the header before a row is asked for, so the error has to
  // come from libpng, marked by the prefix.
  const Status empty = WritePng(file, 0, 10, [](uint8_t*) { return Status{}; });
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.GetError().text.rfind("PNG: ", 0), 0u) << empty.GetError().text;
  std::fclose(file);
}

}  // namespace
}  // namespace korv
