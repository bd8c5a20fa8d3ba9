// The PLYXA+ subcarrier PLL. It shifts the data line in on every rising
// clock edge of the two-wire bus, keeping the last 15 bits, and latches
// them when its load enable (bit 3 of register 0xDE) falls: the first 14
// bits are the word, the fifteenth selects which of its two registers
// takes it.
#pragma once

#include <cstdint>

#include "pc/boards/two_wire_bus.h"

namespace pc::boards {

inline constexpr uint16_t kPllWordMask = 0x3FFF;

struct SubcarrierPllState {
  uint16_t shift;     // last 15 bits, the latest in bit 0
  uint16_t words[2];  // latched words by select bit
  uint8_t latched;    // bit per register: it has latched a word
  uint8_t unused;
};

bool SubcarrierPllStateValid(const SubcarrierPllState& state);

class SubcarrierPll : public TwoWireDevice {
 public:
  explicit SubcarrierPll(SubcarrierPllState& state) : state_(state) {}
  void ClockRise(bool data) override;
  void Latch();

 private:
  SubcarrierPllState& state_;
};

}  // namespace pc::boards
