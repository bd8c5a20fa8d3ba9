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
  ReplaceMode() {
    GxCheck(pc::gx::GetWriteMode(mode_));
    GxCheck(pc::gx::SetWriteMode(pc::gx::kReplace));
  }
  ~ReplaceMode() { pc::gx::SetWriteMode(mode_); }  // cannot fail: the mode came from the kit
  ReplaceMode(const ReplaceMode&) = delete;
  ReplaceMode& operator=(const ReplaceMode&) = delete;

 private:
  int16_t mode_ = pc::gx::kReplace;
};

// Text on a background at a pixel, keeping position and colour.
void DrawOpaque(int16_t x, int16_t y, uint32_t colour, uint32_t background, std::string_view text) {
  ReplaceMode replace;
  int16_t savedX = 0, savedY = 0;
  uint32_t savedColour = 0;
  GxCheck(pc::gx::GetPosition(savedX, savedY));
  GxCheck(pc::gx::GetColour(savedColour));
  GxCheck(pc::gx::SetColour(colour));
  GxCheck(pc::gx::SetBackgroundColour(background));
  GxCheck(pc::gx::SetTextTransparent(false));
  GxCheck(pc::gx::MoveTo(x, y));
  GxCheck(pc::gx::DrawText(text));
  GxCheck(pc::gx::SetTextTransparent(true));
  GxCheck(pc::gx::SetBackgroundColour(kBlack));
  GxCheck(pc::gx::MoveTo(savedX, savedY));
  GxCheck(pc::gx::SetColour(savedColour));
}

}  // namespace

void DrawTextAt(int16_t column, int16_t row, std::string_view text) {
  ReplaceMode replace;
  GxCheck(pc::gx::MoveTo(CellX(column), CellY(row)));
  GxCheck(pc::gx::DrawText(text));
}

void DrawTextOpaqueAt(int16_t column, int16_t row, uint32_t colour, bool fine,
                      std::string_view text) {
  const int16_t shiftLeft = fine ? 0 : kCoarseLeft, shiftUp = fine ? 0 : kCoarseUp;
  DrawOpaque(int16_t(CellX(column) - shiftLeft), int16_t(CellY(row) - shiftUp), colour, kLightGrey,
             text);
}

void DrawLineAt(int16_t column, int16_t row, std::string_view text) {
  DrawOpaque(int16_t(CellX(column) - kCoarseLeft), int16_t(CellY(row) - kCoarseUp), kWhite, kBlack,
             text);
}

}  // namespace imgconv
