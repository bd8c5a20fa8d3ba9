/*
 * Clocked bits gather in one shift field, and Latch copies them out without clearing it.
 */
#include "pc/boards/subcarrier_pll.h"

namespace pc::boards {
namespace {

constexpr uint16_t kShiftMask = 0x7FFF;

}  // namespace

bool SubcarrierPllStateValid(const SubcarrierPllState& state) {
  return state.shift <= kShiftMask && state.words[0] <= kPllWordMask &&
         state.words[1] <= kPllWordMask && state.latched <= 3;
}

void SubcarrierPll::ClockRise(bool data) {
  state_.shift = uint16_t(((state_.shift << 1) | (data ? 1 : 0)) & kShiftMask);
}

void SubcarrierPll::Latch() {
  int select = state_.shift & 1;
  // For example, shift 0x0247 has select 1 and puts 0x0123 into words[1].
  state_.words[select] = uint16_t(state_.shift >> 1) & kPllWordMask;
  state_.latched |= uint8_t(1 << select);
}

}  // namespace pc::boards
