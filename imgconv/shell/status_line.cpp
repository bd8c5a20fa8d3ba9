/*
 * Writes status text into the strip at the foot of the screen, painting the strip first when
 * asked. The caller's colour and write mode are read before anything is drawn and put back at the
 * end, so a caller drawing in XOR can go on doing so.
 */
#include "imgconv/shell/status_line.h"

#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/screen_colours.h"
#include "imgconv/shell/settings.h"
#include "imgconv/shell/text_cells.h"
#include "pc/gx/gx.h"

namespace imgconv {
namespace {

constexpr int16_t kStatusRow = 48;
// With a screen 480 high the strip starts at 479 - 10 = 469, one row above the text's top at 470.
constexpr int16_t kStripHeight = 10;

}  // namespace

void ShowStatus(Settings& settings, int16_t column, std::string_view text, bool clearFirst) {
  uint32_t colour = 0;
  int16_t mode = pc::gx::kReplace;
  GxCheck(settings, pc::gx::GetColour(colour));
  GxCheck(settings, pc::gx::GetWriteMode(mode));
  if (clearFirst) {
    const int16_t largestX = int16_t(settings.screenWidth - 1),
                  largestY = int16_t(settings.screenHeight - 1);
    GxCheck(settings, pc::gx::SetWriteMode(pc::gx::kReplace));
    GxCheck(settings, pc::gx::SetColour(kYellow));
    GxCheck(settings, pc::gx::SetFillStyle(pc::gx::kSolidFill, kLightGrey, false));
    GxCheck(settings, pc::gx::DrawRectangle(0, int16_t(largestY - kStripHeight), largestX, largestY,
                                            pc::gx::kOutlineAndFill));
  }
  DrawTextOpaqueAt(settings, column, kStatusRow, kBlack, false, text);
  GxCheck(settings, pc::gx::SetWriteMode(mode));
  GxCheck(settings, pc::gx::SetColour(colour));
}

}  // namespace imgconv
