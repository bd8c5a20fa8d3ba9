/*
 * Draws text by cells, turning a column and row into a pixel and leaving the drawing to the kit.
 * The opaque routines meet in DrawOpaque, which saves position and colour, draws and restores
 * them, while a ReplaceMode object brackets the write mode. DrawTextAt uses that object alone and
 * so lets the kit's position move on.
 */
#include "imgconv/shell/text_cells.h"

#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/screen_colours.h"
#include "pc/gx/gx.h"

namespace imgconv {
namespace {

// Coarse places lie 3 pixels left of and 2 above the cell.
constexpr int16_t kCoarseLeft = 3;
constexpr int16_t kCoarseUp = 2;

// Draws in replace mode for the life of the object.
class ReplaceMode {
 public:
  explicit ReplaceMode(Settings& settings) {
    GxCheck(settings, pc::gx::GetWriteMode(mode_));
    GxCheck(settings, pc::gx::SetWriteMode(pc::gx::kReplace));
  }
  ~ReplaceMode() { pc::gx::SetWriteMode(mode_); }  // cannot fail: the mode came from the kit
  // A copy would put the mode back a second time, perhaps after someone else had changed it.
  ReplaceMode(const ReplaceMode&) = delete;
  ReplaceMode& operator=(const ReplaceMode&) = delete;

 private:
  int16_t mode_ = pc::gx::kReplace;
};

// Text on a background at a pixel, keeping position and colour.
void DrawOpaque(Settings& settings, int16_t x, int16_t y, uint32_t colour, uint32_t background,
                std::string_view text) {
  // Lives to the end of the function, so the write mode goes back last, after position and colour.
  ReplaceMode replace(settings);
  int16_t savedX = 0, savedY = 0;
  uint32_t savedColour = 0;
  GxCheck(settings, pc::gx::GetPosition(savedX, savedY));
  GxCheck(settings, pc::gx::GetColour(savedColour));
  GxCheck(settings, pc::gx::SetColour(colour));
  GxCheck(settings, pc::gx::SetBackgroundColour(background));
  GxCheck(settings, pc::gx::SetTextTransparent(false));
  GxCheck(settings, pc::gx::MoveTo(x, y));
  GxCheck(settings, pc::gx::DrawText(text));
  // Transparent text and the black background are set, not restored: a caller that had another
  // style loses it.
  GxCheck(settings, pc::gx::SetTextTransparent(true));
  GxCheck(settings, pc::gx::SetBackgroundColour(kBlack));
  GxCheck(settings, pc::gx::MoveTo(savedX, savedY));
  GxCheck(settings, pc::gx::SetColour(savedColour));
}

}  // namespace

void DrawTextAt(Settings& settings, int16_t column, int16_t row, std::string_view text) {
  ReplaceMode replace(settings);
  GxCheck(settings, pc::gx::MoveTo(CellX(column), CellY(row)));
  GxCheck(settings, pc::gx::DrawText(text));
}

void DrawTextOpaqueAt(Settings& settings, int16_t column, int16_t row, uint32_t colour, bool fine,
                      std::string_view text) {
  const int16_t shiftLeft = fine ? 0 : kCoarseLeft, shiftUp = fine ? 0 : kCoarseUp;
  // Column 2, row 48, not fine: (11 - 3, 472 - 2) = (8, 470).
  DrawOpaque(settings, int16_t(CellX(column) - shiftLeft), int16_t(CellY(row) - shiftUp), colour,
             kLightGrey, text);
}

void DrawLineAt(Settings& settings, int16_t column, int16_t row, std::string_view text) {
  DrawOpaque(settings, int16_t(CellX(column) - kCoarseLeft), int16_t(CellY(row) - kCoarseUp),
             kWhite, kBlack, text);
}

}  // namespace imgconv
