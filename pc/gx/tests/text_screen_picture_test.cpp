/*
 * Draws one text screen and checks the resulting pixels by coordinate. An 'A' sits in the first
 * cell, a full block in the last and the cursor over a blank one, so a single picture exercises
 * cell placement, glyph bit order, attribute colours and cursor shape.
 */
#include "pc/gx/text_screen_picture.h"

#include <gtest/gtest.h>

#include <array>

#include "pc/gx/font8x16.h"

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kBlack = {0, 0, 0}, kLightGrey = {170, 170, 170}, kBlue = {0, 0, 170},
              kWhite = {255, 255, 255};

Rgb At(const std::vector<uint8_t>& rgb, int x, int y) {
  const size_t at = (size_t(y) * pc::gx::kTextPictureWidth + size_t(x)) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

TEST(TextScreenPicture, CellsShowTheirGlyphInTheirColoursAndTheCursorAsALine) {
  pc::dos::TextScreen screen;
  screen.cells[0] = {'A', 0x1F};                      // white on blue
  screen.cells[size_t(24 * 80 + 79)] = {0xDB, 0x07};  // a full block, bottom right
  screen.cursorRow = 2;
  screen.cursorColumn = 3;
  std::vector<uint8_t> rgb;
  pc::gx::RenderTextScreen(screen, rgb);
  ASSERT_EQ(rgb.size(), size_t(640 * 400 * 3));

  const auto& glyph = pc::gx::kCp437TextGlyphs['A'];
  int lit = 0;
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 8; ++x) {
      const bool on = glyph[size_t(line)] & (0x80 >> x);
      lit += on;
      EXPECT_EQ(At(rgb, x, line), on ? kWhite : kBlue) << x << "," << line;
    }
  }
  EXPECT_GT(lit, 10) << "an A has pixels";
  EXPECT_EQ(At(rgb, 639, 399 - 1), kLightGrey);
  EXPECT_EQ(At(rgb, 8, 0), kBlack) << "a blank cell, light grey on black";
  // The cursor: scan lines 13 and 14 of its cell in the cell's text colour.
  for (int line = 0; line < 16; ++line) {
    // Column 3 starts at x 24 and row 2 at y 32; x 28 lies inside that cell.
    EXPECT_EQ(At(rgb, 3 * 8 + 4, 2 * 16 + line), line == 13 || line == 14 ? kLightGrey : kBlack)
        << line;
  }
}

}  // namespace
