// Drawing: XOR reversibility, clipping, polygons (the pointer arrow),
// text from the font, rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/gx/font8x8.h"
#include "pc/gx/gx.h"
#include "pc/gx/tests/kit_fixture.h"

namespace pc::gx {
namespace {

using Drawing = KitTest;

// The pointer arrow the form screen draws: tip first, screen y downward.
constexpr Point kPointerShape[] = {{0, -4}, {7, 3}, {4, 4}, {7, 10}, {6, 10}, {3, 3}, {0, 6}};

void FillPointerAt(int x, int y, uint32_t colour) {
  std::vector<Point> shape;
  for (Point p : kPointerShape) shape.push_back({int16_t(p.x + x), int16_t(p.y + y)});
  ASSERT_EQ(FillPolygon(shape.data(), int16_t(shape.size()), colour), kOk);
}

// What is drawn in a window of the screen, '#' for `ink`, '.' for the rest.
std::string Picture(KitTest& t, int left, int top, int width, int height, uint32_t ink) {
  std::string rows;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) rows += t.Pixel(x, y) == ink ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

TEST_F(Drawing, PointerArrowFillsItsOutline) {
  UseDisplay(kVga640x480x16);
  FillPointerAt(100, 200, 7);
  // Rows y = 196..210, columns x = 100..107. The head widens to the right
  // down to (7, 3); its lower edge runs back from (3, 3) to (0, 6), the
  // notch at (4, 4) opens the tail, which runs down to (6..7, 10).
  EXPECT_EQ(Picture(*this, 100, 196, 8, 15, 7),
            "#.......\n"
            "##......\n"
            "###.....\n"
            "####....\n"
            "#####...\n"
            "######..\n"
            "#######.\n"
            "########\n"
            "######..\n"
            "##..##..\n"
            "#...##..\n"
            ".....##.\n"
            ".....##.\n"
            "......##\n"
            "......##\n");
  EXPECT_EQ(Pixel(99, 200), 0u);
  EXPECT_EQ(Pixel(100, 195), 0u);
}

TEST_F(Drawing, DrawingTwiceInXorRestoresTheScreen) {
  UseDisplay(kVga640x480x16);
  // A busy background: patterned fill and text.
  ASSERT_EQ(SetFillStyle(kCrossHatchFill, 5, false), kOk);
  ASSERT_EQ(SetBackgroundColour(2), kOk);
  ASSERT_EQ(DrawRectangle(0, 0, 200, 100, kFill), kOk);
  ASSERT_EQ(MoveTo(4, 4), kOk);
  ASSERT_EQ(DrawText("KORV"), kOk);
  std::vector<uint32_t> before = Screen();

  ASSERT_EQ(SetWriteMode(kXor), kOk);
  ASSERT_EQ(SetColour(7), kOk);
  ASSERT_EQ(SetFillStyle(kSolidFill, 11, false), kOk);
  for (int pass = 0; pass < 2; ++pass) {
    FillPointerAt(20, 20, 7);
    ASSERT_EQ(DrawPixel(23, 23, 7), kOk);
    ASSERT_EQ(DrawRectangle(30, 10, 90, 60, kOutlineAndFill), kOk);
    ASSERT_EQ(DrawRectangle(50, 50, 50, 80, kOutline), kOk);  // one pixel wide
    ASSERT_EQ(MoveTo(8, 70), kOk);
    ASSERT_EQ(SetTextTransparent(false), kOk);
    ASSERT_EQ(DrawText("XOR"), kOk);
    if (pass == 0) {
      EXPECT_NE(Screen(), before);
    }
  }
  EXPECT_EQ(Screen(), before);
}

TEST_F(Drawing, ClipRectangleBoundsEveryOperationWhenOn) {
  UseDisplay(kVga640x480x16);
  ASSERT_EQ(SetClipRectangle(10, 10, 19, 19), kOk);
  ASSERT_EQ(SetClipping(true), kOk);
  ASSERT_EQ(SetFillStyle(kSolidFill, 4, false), kOk);
  ASSERT_EQ(DrawRectangle(0, 0, 30, 30, kFill), kOk);
  ASSERT_EQ(MoveTo(16, 12), kOk);
  ASSERT_EQ(SetColour(14), kOk);
  ASSERT_EQ(DrawText("\xDB"), kOk);  // a full block: 8 pixels wide
  ASSERT_EQ(DrawPixel(25, 5, 14), kOk);

  EXPECT_EQ(Pixel(10, 10), 4u);
  EXPECT_EQ(Pixel(10, 19), 4u);
  EXPECT_EQ(Pixel(9, 15), 0u);
  EXPECT_EQ(Pixel(20, 15), 0u);
  EXPECT_EQ(Pixel(15, 9), 0u);
  EXPECT_EQ(Pixel(15, 20), 0u);
  EXPECT_EQ(Pixel(19, 12), 14u);  // the block up to the clip edge
  EXPECT_EQ(Pixel(20, 12), 0u);
  EXPECT_EQ(Pixel(25, 5), 0u);

  ASSERT_EQ(SetClipping(false), kOk);
  ASSERT_EQ(DrawPixel(25, 5, 14), kOk);
  EXPECT_EQ(Pixel(25, 5), 14u);
  // Off the screen is always clipped, never an error.
  ASSERT_EQ(DrawRectangle(600, 470, 700, 500, kFill), kOk);
  EXPECT_EQ(Pixel(639, 479), 4u);
  FillPointerAt(-3000, -3000, 7);
}

TEST_F(Drawing, TextPutsFontGlyphsAtThePositionAndMovesIt) {
  UseDisplay(kVga640x480x16);
  ASSERT_EQ(SetColour(15), kOk);
  ASSERT_EQ(SetBackgroundColour(1), kOk);
  ASSERT_EQ(SetTextTransparent(true), kOk);
  ASSERT_EQ(MoveTo(3, 2), kOk);
  ASSERT_EQ(DrawText("A\x82"), kOk);  // 'A' and code page 437's e acute
  int16_t x = 0, y = 0;
  ASSERT_EQ(GetPosition(x, y), kOk);
  EXPECT_EQ(x, 3 + 16);
  EXPECT_EQ(y, 2);
  for (int c = 0; c < 2; ++c) {
    uint8_t code = c == 0 ? 'A' : 0x82;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        bool ink = (kCp437Glyphs[code][row] >> (7 - column)) & 1;
        EXPECT_EQ(Pixel(3 + 8 * c + column, 2 + row), ink ? 15u : 0u)
            << "char " << c << " row " << row << " column " << column;
      }
    }
  }
  // Opaque text paints the background around the strokes.
  ASSERT_EQ(SetTextTransparent(false), kOk);
  ASSERT_EQ(MoveTo(100, 100), kOk);
  ASSERT_EQ(DrawText(" "), kOk);
  EXPECT_EQ(Pixel(100, 100), 1u);
  EXPECT_EQ(Pixel(107, 107), 1u);
  EXPECT_EQ(Pixel(108, 100), 0u);
}

TEST_F(Drawing, RectangleModesOutlineFillAndBoth) {
  UseDisplay(kVga640x480x16);
  ASSERT_EQ(SetColour(14), kOk);
  ASSERT_EQ(SetFillStyle(kSolidFill, 7, false), kOk);
  ASSERT_EQ(DrawRectangle(5, 3, 1, 1, kOutline), kOk);  // corners in any order
  EXPECT_EQ(Picture(*this, 0, 0, 7, 5, 14),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");
  EXPECT_EQ(Pixel(3, 2), 0u);

  ASSERT_EQ(DrawRectangle(11, 1, 15, 3, kOutlineAndFill), kOk);
  EXPECT_EQ(Pixel(11, 1), 14u);
  EXPECT_EQ(Pixel(13, 2), 7u);
  ASSERT_EQ(DrawRectangle(21, 1, 25, 3, kFill), kOk);
  EXPECT_EQ(Pixel(21, 1), 7u);
  EXPECT_EQ(Pixel(23, 2), 7u);

  // A pattern: set bits in the fill colour, clear ones in the background,
  // or left alone when the fill is transparent.
  ASSERT_EQ(SetBackgroundColour(2), kOk);
  ASSERT_EQ(SetFillStyle(kInterleaveFill, 4, false), kOk);
  ASSERT_EQ(DrawRectangle(0, 8, 3, 9, kFill), kOk);
  EXPECT_EQ(Picture(*this, 0, 8, 4, 2, 4), "#.#.\n.#.#\n");
  EXPECT_EQ(Pixel(1, 8), 2u);
  ASSERT_EQ(SetFillStyle(kInterleaveFill, 9, true), kOk);
  ASSERT_EQ(DrawRectangle(0, 8, 3, 9, kFill), kOk);
  EXPECT_EQ(Pixel(0, 8), 9u);
  EXPECT_EQ(Pixel(1, 8), 2u);
}

}  // namespace
}  // namespace pc::gx
