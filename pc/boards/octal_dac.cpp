/*
 * Decodes three-byte messages arriving bit by bit on a two-wire bus and stores one channel value
 * per message. Start opens a message, ClockRise collects bits, ClockFall checks each finished byte
 * and acknowledges it, and Stop commits the value. A byte that does not fit ends listening until
 * the next start.
 */
#include "pc/boards/octal_dac.h"

#include <cstring>

namespace pc::boards {
namespace {

constexpr uint8_t kInstructionMask = 0xF8;  // 1111 0ccc: channel ccc
constexpr uint8_t kInstruction = 0xF0;
constexpr int kMessageBytes = 3;

}  // namespace

// Stop uses `channel` as an index into `values`, so a larger number in a loaded state would write
// outside the array.
bool OctalDacStateValid(const OctalDacState& state) {
  return state.listening <= 1 && state.bit <= 8 && state.bytes <= kMessageBytes &&
         state.channel < kDacChannels && state.dataOut <= 1 && state.acking <= 1;
}

void ResetOctalDac(OctalDacState& state) {
  std::memset(&state, 0, sizeof state);
  state.dataOut = 1;
}

void OctalDac::Start() {
  state_.listening = 1;
  state_.shift = 0;
  state_.bit = 0;
  state_.bytes = 0;
  state_.dataOut = 1;
  state_.acking = 0;
}

void OctalDac::Stop() {
  // The stop's own clock pulse leaves one bit begun at most.
  if (state_.listening && state_.bytes == kMessageBytes && state_.bit <= 1 && !state_.acking) {
    state_.values[state_.channel] = state_.value;
    state_.received |= uint8_t(1 << state_.channel);
  }
  state_.listening = 0;
  state_.dataOut = 1;
  state_.acking = 0;
}

void OctalDac::ClockRise(bool data) {
  if (!state_.listening || state_.acking || state_.bit == 8) return;
  state_.shift = uint8_t((state_.shift << 1) | (data ? 1 : 0));
  ++state_.bit;
}

void OctalDac::ClockFall() {
  if (!state_.listening) return;
  if (state_.acking) {
    state_.acking = 0;
    state_.dataOut = 1;
    state_.bit = 0;
    return;
  }
  if (state_.bit != 8) return;
  uint8_t byte = state_.shift;
  // Bytes 0, 1 and 2 must be the address, 0xF0 to 0xF7, and a value. A fourth byte fits nothing,
  // so an overlong message is dropped before Stop can commit it.
  bool fits = state_.bytes == 0   ? byte == address_
              : state_.bytes == 1 ? (byte & kInstructionMask) == kInstruction
                                  : state_.bytes == 2;
  if (!fits) {
    state_.listening = 0;  // not for this DAC, or not a message it knows
    return;
  }
  if (state_.bytes == 1) state_.channel = byte & 7;
  if (state_.bytes == 2) state_.value = byte;
  ++state_.bytes;
  state_.acking = 1;
  state_.dataOut = 0;
}

}  // namespace pc::boards
