// An octal analog DAC on the PLYXA+ two-wire bus. One message sets one
// channel: a start, the DAC's address byte (0x48 or 0x4C), an instruction
// byte 0xF0 + channel (0 to 7), the channel's value, a stop; each byte is
// followed by an acknowledge clock, which the DAC answers by pulling the
// data line low. A message of any other shape changes nothing.
#pragma once

#include <cstdint>

#include "pc/boards/two_wire_bus.h"

namespace pc::boards {

inline constexpr int kDacChannels = 8;
inline constexpr uint8_t kDacAddresses[2] = {0x48, 0x4C};

struct OctalDacState {
  uint8_t values[kDacChannels];  // last value each channel received
  uint8_t received;              // bit per channel: it has received a value
  uint8_t listening;             // 1 between a start and the end of a message to this DAC
  uint8_t shift;
  uint8_t bit;    // bits of the current byte; 8: waiting for the acknowledge clock
  uint8_t bytes;  // complete bytes of this message
  uint8_t channel;
  uint8_t value;  // the message's value byte, taken at the stop
  uint8_t dataOut;
  uint8_t acking;
};

bool OctalDacStateValid(const OctalDacState& state);
void ResetOctalDac(OctalDacState& state);  // nothing received

class OctalDac : public TwoWireDevice {
 public:
  OctalDac(OctalDacState& state, uint8_t address) : state_(state), address_(address) {}
  void Start() override;
  void Stop() override;
  void ClockRise(bool data) override;
  void ClockFall() override;
  bool DataOut() const override { return state_.dataOut != 0; }

 private:
  OctalDacState& state_;
  uint8_t address_;
};

}  // namespace pc::boards
