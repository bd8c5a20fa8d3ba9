// The BIOS serial port set-up (interrupt 14h, function 0). No serial device
// is attached; the calls are kept so tests can see what a program set up.
#include "pc/input/input.h"

namespace pc::input {
namespace {

constexpr uint16_t kComPorts = 4;
// Line status: transmitter holding register and shift register empty.
constexpr uint16_t kIdlePortStatus = 0x6000;
// Line status of a port that is not there: the time-out bit.
constexpr uint16_t kMissingPortStatus = 0x8000;

std::vector<std::pair<uint16_t, uint8_t>>& Calls() {
  static std::vector<std::pair<uint16_t, uint8_t>> calls;
  return calls;
}

}  // namespace

void ResetSerialPorts() {
  Calls().clear();
}

uint16_t SerialInit(uint16_t port, uint8_t parameters) {
  Calls().emplace_back(port, parameters);
  return port < kComPorts ? kIdlePortStatus : kMissingPortStatus;
}

const std::vector<std::pair<uint16_t, uint8_t>>& SerialInitCalls() {
  return Calls();
}

}  // namespace pc::input
