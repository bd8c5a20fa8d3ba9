// The pointing device: the mouse driver set up for the program's pointer
// range, the tablet's serial port, the pointer read in screen coordinates
// (x 0..639 left to right, y 0..479 upward from the bottom edge, screen
// row = 479 - y) and the program's own arrow, drawn in XOR.
#pragma once

#include <array>
#include <cstdint>

#include "imgconv/shell/settings.h"
#include "pc/gx/gx.h"

namespace imgconv {

// The arrow relative to the pointer, screen y downward; the tip first.
inline constexpr std::array<pc::gx::Point, 7> PointerShape = {
    {{0, -4}, {7, 3}, {4, 4}, {7, 10}, {6, 10}, {3, 3}, {0, 6}}};

// Button states as the program sees them; left and right together count
// as the middle button.
inline constexpr int16_t kNoButton = 0;
inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;

// Where routines start the pointer when no mouse reports one (a tablet):
// the bottom right corner, clear of every question's "yes" half.
inline constexpr int16_t kRestingPointerX = 639;
inline constexpr int16_t kRestingPointerY = 0;

// Ratio 15/15, ranges 0..R on both axes, double-speed threshold 10, motion
// counters cleared. Needed again after every mode change.
void SetUpMouse(const Settings& settings);

// BIOS serial set-up at 9600 baud, odd parity, 8 data bits, 1 stop bit for
// a tablet on port 1 or 2; ports 3 and 4 are left alone.
void InitTabletPort(const Settings& settings);

// With the mouse as pointing device: a missing driver or mouse ends the
// program on the text screen with exit code 0; otherwise SetUpMouse.
void CheckMouseDriver(const Settings& settings);

// Driver position (0..range on both axes) to screen coordinates, rounded
// to the nearest pixel, halves upward.
void ScalePointer(const Settings& settings, int16_t driverX, int16_t driverY, uint16_t range,
                  int16_t& x, int16_t& y);

// With the mouse: position and buttons; a press with waitRelease set is
// held until every button is up and reported as pressed (as the middle
// button when left and right were down together at any moment). With the tablet
// the three values stay as they are (the tablet is never read).
void ReadPointer(const Settings& settings, int16_t& x, int16_t& y, int16_t& buttons,
                 bool waitRelease);

// The arrow in XOR at (x, y): drawing it twice at one place restores the
// screen.
void DrawPointer(Settings& settings, int16_t x, int16_t y);

// One pixel; the kit's status is not looked at.
void PlotPixel(int16_t x, int16_t y, uint32_t colour);

// The pointer as interactive routines follow it: read (and drawn when
// shown) on construction, redrawn where it moved by Follow, erased by Hide
// before anything else is drawn and drawn again by Show.
class TrackedPointer {
 public:
  TrackedPointer(Settings& settings, bool shown);
  TrackedPointer(const TrackedPointer&) = delete;
  TrackedPointer& operator=(const TrackedPointer&) = delete;

  // Reads again, waiting for a pressed button's release.
  void Follow();
  void Hide();
  // Draws it where it was last read, unless it is drawn already.
  void Show();

  int16_t x = kRestingPointerX;
  int16_t y = kRestingPointerY;
  int16_t buttons = kNoButton;

 private:
  Settings& settings_;
  bool drawn_ = false;
};

}  // namespace imgconv
