/*
 * Puts the mouse driver into one fixed state by a short run of pc::input calls, giving both axes
 * the same range and the same ratio.
 */
#include "common/mouse_setup.h"

#include "pc/input/input.h"

namespace korv {
namespace {

constexpr int16_t kMickeysPerEightPixels = 15;
constexpr int16_t kDoubleSpeedThreshold = 10;

}  // namespace

void SetUpMouseDriver(int16_t range) {
  pc::input::MouseSetMickeyRatio(kMickeysPerEightPixels, kMickeysPerEightPixels);
  pc::input::MouseSetHorizontalRange(0, range);
  pc::input::MouseSetVerticalRange(0, range);
  pc::input::MouseSetDoubleSpeedThreshold(kDoubleSpeedThreshold);
  int16_t dx = 0, dy = 0;
  pc::input::MouseReadMotionCounters(dx, dy);
}

}  // namespace korv
