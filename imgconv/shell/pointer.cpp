/*
 * Reads the mouse in screen coordinates and draws the program's arrow over the picture.
 * CheckMouseDriver resets the driver and sets its range; ReadPointer then scales each position
 * against that same range and reduces the buttons to one code. TrackedPointer joins these reads to
 * DrawPointer, whose second call at one place erases the first. When the pointing device is not
 * the mouse, a read leaves the caller's values alone, so the arrow stays where it started.
 */
#include "imgconv/shell/pointer.h"

#include <algorithm>

#include "common/mouse_setup.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/screen_colours.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace imgconv {
namespace {

constexpr uint8_t kTabletLine = 0xEB;  // 9600 baud, odd parity, 8 data bits, 1 stop bit

// The driver's ranges are signed words; a larger range from the defaults
// file would turn them upside down.
int16_t DriverRange(const Settings& settings) {
  return int16_t(std::min<uint16_t>(settings.pointerRange, 0x7FFF));
}

int16_t ButtonsOf(uint16_t driverButtons) {
  const uint16_t leftAndRight = pc::input::kLeft | pc::input::kRight;
  // Left and right together are tested before either alone. The last return needs the driver's
  // left and right bits to equal kLeftButton and kRightButton.
  if ((driverButtons & leftAndRight) == leftAndRight || (driverButtons & pc::input::kMiddle)) {
    return kMiddleButton;
  }
  return int16_t(driverButtons & leftAndRight);
}

// Rounds in whole numbers: 500 units of a range of 1000 with largestPixel 639 give 640000 / 2000 =
// 320, from 319.5. The range must not be 0, which ScalePointer deals with first.
int16_t Scaled(int16_t driverUnits, uint16_t range, int32_t largestPixel) {
  const int32_t units = std::clamp<int32_t>(driverUnits, 0, range);
  return int16_t((2 * units * largestPixel + range) / (2 * int32_t(range)));
}

}  // namespace

void SetUpMouse(const Settings& settings) {
  korv::SetUpMouseDriver(DriverRange(settings));
}

void InitTabletPort(const Settings& settings) {
  // The settings count ports from 1 and SerialInit gets them from 0, so port 2 is passed as 1.
  if (settings.tabletPort == 1 || settings.tabletPort == 2)
    pc::input::SerialInit(settings.tabletPort - 1, kTabletLine);
}

void CheckMouseDriver(const Settings& settings) {
  if (settings.pointingDevice != kPointingMouse) return;
  uint16_t buttons = 0;
  if (pc::input::MouseReset(buttons) == 0) {
    pc::dos::ConsoleClear();
    pc::dos::ConsoleWriteLine("Mouse driver not loaded or mouse not connected, system halted");
    pc::dos::Terminate(kExitNoMouseDriver);
  }
  // Must follow the reset, which puts the driver back to its own default ranges.
  SetUpMouse(settings);
}

void ScalePointer(const Settings& settings, int16_t driverX, int16_t driverY, uint16_t range,
                  int16_t& x, int16_t& y) {
  const int32_t largestX = settings.screenWidth - 1, largestY = settings.screenHeight - 1;
  if (range == 0) {  // a driver held to 0..0 only ever reports 0
    x = 0;
    y = int16_t(largestY);
    return;
  }
  x = Scaled(driverX, range, largestX);
  y = int16_t(largestY - Scaled(driverY, range, largestY));
}

void ReadPointer(const Settings& settings, int16_t& x, int16_t& y, int16_t& buttons,
                 bool waitRelease) {
  if (settings.pointingDevice != kPointingMouse) return;
  pc::input::MouseState state = pc::input::MouseGetState();
  // The position is taken here once, so moving the mouse before the release does not shift the
  // reported point.
  ScalePointer(settings, state.x, state.y, uint16_t(DriverRange(settings)), x, y);
  buttons = ButtonsOf(state.buttons);
  if (buttons == kNoButton || !waitRelease) return;
  while (state.buttons != 0) {
    pc::input::Idle();
    state = pc::input::MouseGetState();
    // A second button that joins during the wait turns a left or right press into the middle one,
    // and it stays so until the release.
    if (ButtonsOf(state.buttons) == kMiddleButton) buttons = kMiddleButton;
  }
}

void DrawPointer(Settings& settings, int16_t x, int16_t y) {
  const int16_t largestX = int16_t(settings.screenWidth - 1),
                largestY = int16_t(settings.screenHeight - 1);
  const int16_t row = int16_t(largestY - y);
  uint32_t colour = 0;
  GxCheck(settings, pc::gx::GetColour(colour));
  GxCheck(settings, pc::gx::SetColour(kBlack));
  GxCheck(settings, pc::gx::SetWriteMode(pc::gx::kXor));
  std::array<pc::gx::Point, PointerShape.size()> arrow;
  for (size_t i = 0; i < arrow.size(); ++i) {
    arrow[i] = {int16_t(x + PointerShape[i].x), int16_t(row + PointerShape[i].y)};
  }
  GxCheck(settings, pc::gx::FillPolygon(arrow.data(), int16_t(arrow.size()), kLightGrey));
  if (x + 3 <= largestX && row + 3 <= largestY) {
    PlotPixel(int16_t(x + 3), int16_t(row + 3), kLightGrey);
  }
  // Comes after the extra pixel so that the pixel is drawn in XOR mode too. The mode is left at
  // kReplace whatever it was on entry; only the colour is saved and put back.
  GxCheck(settings, pc::gx::SetWriteMode(pc::gx::kReplace));
  GxCheck(settings, pc::gx::SetColour(colour));
}

void PlotPixel(int16_t x, int16_t y, uint32_t colour) {
  pc::gx::DrawPixel(x, y, colour);
}

TrackedPointer::TrackedPointer(Settings& settings, bool shown) : settings_(settings) {
  ReadPointer(settings_, x, y, buttons, true);
  if (shown) {
    DrawPointer(settings_, x, y);
    drawn_ = true;
  }
}

void TrackedPointer::Follow() {
  const int16_t oldX = x, oldY = y;
  ReadPointer(settings_, x, y, buttons, true);
  // ReadPointer has already overwritten x and y, so the old position is needed to erase the arrow
  // where it was drawn.
  if (drawn_ && (x != oldX || y != oldY)) {
    DrawPointer(settings_, oldX, oldY);
    DrawPointer(settings_, x, y);
  }
}

void TrackedPointer::Hide() {
  if (!drawn_) return;
  // Erases the arrow only if x and y still say where it was drawn, so callers must not change them
  // while it is shown.
  DrawPointer(settings_, x, y);
  drawn_ = false;
}

void TrackedPointer::Show() {
  if (drawn_) return;
  DrawPointer(settings_, x, y);
  drawn_ = true;
}

}  // namespace imgconv
