/*
 * Turns each character cell into an 8x16 block of RGB pixels. The cell's attribute picks two
 * default palette colours, its character picks a glyph, and every glyph bit then chooses between
 * the two. The cursor is drawn by forcing glyph bits on, so it takes the text colour of the cell
 * it stands on.
 */
#include "pc/gx/text_screen_picture.h"

#include "pc/gx/font8x16.h"
#include "pc/gx/video_adapter.h"

namespace pc::gx {
namespace {

constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

Rgb8 TextColour(int index) {
  const std::array<uint8_t, 3> entry = DefaultPaletteEntry(index);
  return {SixBitToEight(entry[0]), SixBitToEight(entry[1]), SixBitToEight(entry[2])};
}

}  // namespace

void RenderTextScreen(const pc::dos::TextScreen& screen, std::vector<uint8_t>& rgb) {
  rgb.assign(size_t(kTextPictureWidth) * kTextPictureHeight * 3, 0);
  for (int row = 0; row < pc::dos::kTextRows; ++row) {
    for (int column = 0; column < pc::dos::kTextColumns; ++column) {
      const pc::dos::TextCell& cell = screen.At(row, column);
      const Rgb8 text = TextColour(cell.attribute & 0x0F);
      // The mask drops attribute bit 7, so 0x1F and 0x9F both give text colour 15 on background 1.
      const Rgb8 background = TextColour(cell.attribute >> 4 & 0x07);
      const bool cursorHere = row == screen.cursorRow && column == screen.cursorColumn;
      for (int line = 0; line < kTextCellHeight; ++line) {
        uint8_t bits = kCp437TextGlyphs[cell.character][size_t(line)];
        if (cursorHere && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0xFF;
        uint8_t* out = &rgb[(size_t(row * kTextCellHeight + line) * kTextPictureWidth +
                             size_t(column * kTextCellWidth)) *
                            3];
        for (int x = 0; x < kTextCellWidth; ++x, out += 3) {
          // The top bit of a glyph byte is the leftmost pixel.
          const Rgb8& colour = bits & (0x80 >> x) ? text : background;
          out[0] = colour.red;
          out[1] = colour.green;
          out[2] = colour.blue;
        }
      }
    }
  }
}

}  // namespace pc::gx
