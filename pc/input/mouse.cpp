// The mouse driver (interrupt 33h) functions the suite calls. The pointer is
// kept in screen pixels; the driver reports it within the ranges set by
// functions 7 and 8, spread over the whole range, so a program that scales a
// position back by (range / largest pixel) finds the pixel it was given.
#include <cmath>

#include "pc/dos/dos.h"
#include "pc/input/events.h"
#include "pc/input/input.h"

namespace pc::input {
namespace {

constexpr uint16_t kButtonCount = 3;

struct Range {
  int16_t min;
  int16_t max;
};

struct MouseDriver {
  bool resetDone = false;
  Range horizontal{0, 639};
  Range vertical{0, 479};
  int16_t mickeysPerEightHorizontal = 8;
  int16_t mickeysPerEightVertical = 16;
  int16_t doubleSpeedThreshold = 64;
  int16_t counterX = 0;  // driver position at the last motion counter read
  int16_t counterY = 0;
  std::vector<MouseCall> calls;
};

MouseDriver& Driver() {
  static MouseDriver driver;
  return driver;
}

bool DriverPresent() {
  std::optional<std::string> setting = pc::dos::GetEnv("PC_MOUSE");
  return !(setting && (*setting == "none" || *setting == "NONE"));
}

Range Ordered(int16_t a, int16_t b) {
  return a <= b ? Range{a, b} : Range{b, a};
}

// Pixel 0 is the range's start, the largest pixel its end, rounded to the
// nearest driver unit.
int16_t DriverUnits(int pixel, int pixels, Range range) {
  if (pixels <= 1) return range.min;
  double span = static_cast<double>(range.max) - range.min;
  return static_cast<int16_t>(range.min + std::lround(pixel * span / (pixels - 1)));
}

void Record(uint16_t function, int16_t first = 0, int16_t second = 0) {
  Driver().calls.push_back(MouseCall{function, first, second});
}

}  // namespace

void ResetMouseDriver() {
  Driver() = MouseDriver{};
}

uint16_t MouseReset(uint16_t& buttons) {
  Record(0);
  if (!DriverPresent()) {
    buttons = 0;
    return 0;
  }
  // The driver's defaults; the pointer stays where the user put it.
  std::vector<MouseCall> calls = std::move(Driver().calls);
  Driver() = MouseDriver{};
  Driver().calls = std::move(calls);
  const EventState& events = Events();
  Driver().horizontal = {0, static_cast<int16_t>(events.screenWidth - 1)};
  Driver().vertical = {0, static_cast<int16_t>(events.screenHeight - 1)};
  Driver().resetDone = true;
  buttons = kButtonCount;
  return 0xFFFF;
}

MouseState MouseGetState() {
  Record(3);
  Poll(PollKind::kMouse);
  MouseState state;
  if (!DriverPresent()) return state;
  const EventState& events = Events();
  state.x = DriverUnits(events.pointerX, events.screenWidth, Driver().horizontal);
  state.y = DriverUnits(events.pointerY, events.screenHeight, Driver().vertical);
  state.buttons = events.buttons;
  MouseSeen();
  return state;
}

void MouseSetHorizontalRange(int16_t min, int16_t max) {
  Record(7, min, max);
  Driver().horizontal = Ordered(min, max);
}

void MouseSetVerticalRange(int16_t min, int16_t max) {
  Record(8, min, max);
  Driver().vertical = Ordered(min, max);
}

void MouseReadMotionCounters(int16_t& dx, int16_t& dy) {
  Record(0x0B);
  dx = dy = 0;
  if (!DriverPresent()) return;
  const EventState& events = Events();
  MouseDriver& driver = Driver();
  int16_t x = DriverUnits(events.pointerX, events.screenWidth, driver.horizontal);
  int16_t y = DriverUnits(events.pointerY, events.screenHeight, driver.vertical);
  // Mickeys travelled since the last read, by the ratio of function 0Fh.
  dx = static_cast<int16_t>((x - driver.counterX) * driver.mickeysPerEightHorizontal / 8);
  dy = static_cast<int16_t>((y - driver.counterY) * driver.mickeysPerEightVertical / 8);
  driver.counterX = x;
  driver.counterY = y;
}

void MouseSetMickeyRatio(int16_t horizontal, int16_t vertical) {
  Record(0x0F, horizontal, vertical);
  if (horizontal > 0) Driver().mickeysPerEightHorizontal = horizontal;
  if (vertical > 0) Driver().mickeysPerEightVertical = vertical;
}

void MouseSetDoubleSpeedThreshold(int16_t mickeysPerSecond) {
  Record(0x13, mickeysPerSecond);
  Driver().doubleSpeedThreshold = mickeysPerSecond;
}

const std::vector<MouseCall>& MouseCalls() {
  return Driver().calls;
}

}  // namespace pc::input
