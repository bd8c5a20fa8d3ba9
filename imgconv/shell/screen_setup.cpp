/*
 * Switches the display in the order the kit calls build on: display, palettes, mode, then text
 * style, clipping and colour, and the mouse last. A display or mode that fails goes to GxHalt with
 * the name of the call; the other checked steps go to GxCheck. TextScreen is the short way back
 * and sets the mouse up again too.
 */
#include "imgconv/shell/screen_setup.h"

#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/pointer.h"
#include "imgconv/shell/screen_colours.h"

namespace imgconv {
namespace {

constexpr int16_t kTextScreenType = 0;
constexpr int16_t kFormScreenType = 1;

// 0 when the type names no display.
int16_t DisplayOfType(int16_t type) {
  // Types 0 and 1 share one display; SetUpScreen tells them apart only when it sets the mode.
  switch (type) {
    case kTextScreenType:
    case kFormScreenType:
      return pc::gx::kVga640x480x16;
    case 2:
      return pc::gx::kVga320x200x256;
    case 3:
      return pc::gx::kVesa640x480x256;
    case 4:
      return pc::gx::kEga640x350x16;
    case 5:
      return pc::gx::kVesa1024x768x256;
    default:
      return 0;
  }
}

}  // namespace

const pc::gx::Palette& kFormPalette = pc::gx::kStandardPalette;

void SetUpScreen(Settings& settings, int16_t type) {
  // A type without a display skips this block, so the mode is set on the display already selected.
  if (int16_t display = DisplayOfType(type); display != 0) {
    GxHalt(settings, "gxSetDisplay(m)=", pc::gx::SetDisplay(display));
    if (display == pc::gx::kVga640x480x16) {
      GxCheck(settings, pc::gx::SetHardwarePalette(kFormPalette));
      GxCheck(settings, pc::gx::SetConversionPalette(kFormPalette));
    }
  }
  GxHalt(settings, "gxSetMode(m)=", pc::gx::SetGraphicsMode(type == kTextScreenType ? 0 : 1));
  GxCheck(settings, pc::gx::SetTextFont(pc::gx::kFont8x8));
  GxCheck(settings, pc::gx::SetTextTransparent(true));
  int16_t maxX = 0, maxY = 0;
  GxCheck(settings, pc::gx::GetMaxXY(maxX, maxY));
  GxCheck(settings, pc::gx::SetClipRectangle(0, 0, maxX, maxY));
  GxCheck(settings, pc::gx::SetClipping(true));
  pc::gx::SetColour(kWhite);  // cannot fail once a display is up
  SetUpMouse(settings);
}

void TextScreen(Settings& settings) {
  GxCheck(settings, pc::gx::SetGraphicsMode(0));
  SetUpMouse(settings);
}

}  // namespace imgconv
