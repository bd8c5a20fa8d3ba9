/*
 * Simulates the serial EEPROM one clock edge at a time, and builds the image of a factory board.
 * After Start the first byte selects the device; then a word address and data come in, or stored
 * bytes go out. ClockRise takes in data or counts bits, while ClockFall changes what the EEPROM
 * drives and passes complete bytes to Received. The position is kept in EepromState between calls,
 * so the edges must arrive in bus order.
 */
#include "pc/boards/eeprom.h"

#include <cstring>

namespace pc::boards {
namespace {

// The field is zeroed first, so a shorter text is padded with zeros; the text must fit in width.
// "KORV BOARD WORKS" fills all 16 bytes and leaves no zero behind it.
void PutText(std::array<uint8_t, kEepromBytes>& memory, int at, int width, const char* text) {
  std::memset(&memory[at], 0, width);
  std::memcpy(&memory[at], text, std::strlen(text));
}

}  // namespace

std::array<uint8_t, kEepromBytes> FactoryEeprom(uint16_t memoryConfig, bool signature) {
  std::array<uint8_t, kEepromBytes> memory;
  memory.fill(0xFF);  // erased cells
  if (signature) PutText(memory, 0x00, 32, kEepromSignature);
  // Calibration as a board leaves the factory: DAC 0x48 channel 3 carries
  // 0x25; the PLL words are 0x4123 and 0x0567, of which 14 bits are sent.
  const uint8_t dac1[8] = {0x1C, 0x1E, 0x21, 0x25, 0x80, 0x80, 0x40, 0x40};
  const uint8_t dac2[8] = {0x30, 0x30, 0x30, 0x20, 0x20, 0x00, 0x00, 0x00};
  const uint8_t pll[4] = {0x41, 0x23, 0x05, 0x67};
  std::memcpy(&memory[kEepromDac1], dac1, sizeof dac1);
  std::memcpy(&memory[kEepromDac2], dac2, sizeof dac2);
  std::memcpy(&memory[kEepromPll], pll, sizeof pll);
  PutText(memory, kEepromSerialNumber, 16, "PX2-000417");
  PutText(memory, kEepromManufacture, 16, "KORV BOARD WORKS");
  memory[kEepromMemoryConfig] = uint8_t(memoryConfig);
  memory[kEepromMemoryConfig + 1] = uint8_t(memoryConfig >> 8);
  memory[kEepromBoardVersion] = 2;
  memory[kEepromBoardVersion + 1] = 0;  // ECR, two bytes
  memory[kEepromBoardVersion + 2] = 0;
  memory[kEepromBoardVersion + 3] = 0x10;  // VRAM
  std::memcpy(&memory[kEepromDateMade], "03/14/95", 8);
  std::memcpy(&memory[kEepromDateTested], "03/21/95", 8);
  memory[kEepromInitials - 1] = 1;  // encoder
  std::memcpy(&memory[kEepromInitials], "KRV", 3);
  return memory;
}

// A bit count of 9 is legal: it lasts from the host's acknowledge to the next falling edge. The
// pointer needs no check, as a uint8_t spans exactly the 256 bytes.
bool EepromStateValid(const EepromState& state) {
  return state.mode <= kEepromRead && state.bit <= 9 && state.dataOut <= 1 && state.acking <= 1;
}

void ResetEepromBus(EepromState& state) {
  state.mode = kEepromIdle;
  state.shift = 0;
  state.bit = 0;
  state.pointer = 0;
  state.dataOut = 1;
  state.acking = 0;
}

void Eeprom::Start() {
  uint8_t pointer = state_.pointer;  // a repeated start keeps the address
  ResetEepromBus(state_);
  state_.pointer = pointer;
  state_.mode = kEepromSelect;
}

void Eeprom::Stop() {
  uint8_t pointer = state_.pointer;
  ResetEepromBus(state_);
  state_.pointer = pointer;
}

// Bytes go out high bit first: the shift is 7 when bit is 0, and 0 when bit is 7.
void Eeprom::PresentBit() {
  state_.dataOut = (state_.memory[state_.pointer] >> (7 - state_.bit)) & 1;
}

void Eeprom::Received(uint8_t byte) {
  switch (state_.mode) {
    case kEepromSelect:
      if ((byte & 0xFE) != kEepromDeviceWrite) {
        state_.mode = kEepromIdle;  // another device's message
        return;
      }
      state_.mode = byte == kEepromDeviceRead ? kEepromRead : kEepromAddress;
      break;
    case kEepromAddress:
      state_.pointer = byte;
      state_.mode = kEepromWrite;
      break;
    default:  // kEepromWrite
      // The uint8_t pointer wraps, so the byte after address 0xFF goes to 0x00.
      state_.memory[state_.pointer++] = byte;
      break;
  }
  // The data line stays low through the acknowledge clock, until the next ClockFall releases it.
  state_.acking = 1;
  state_.dataOut = 0;
}

void Eeprom::ClockRise(bool data) {
  if (state_.mode == kEepromIdle || state_.acking) return;
  if (state_.mode != kEepromRead) {
    if (state_.bit < 8) {
      state_.shift = uint8_t((state_.shift << 1) | (data ? 1 : 0));
      ++state_.bit;
    }
    return;
  }
  if (state_.bit < 8) {
    ++state_.bit;  // the host samples the bit now
  } else if (state_.bit == 8) {
    // The host's acknowledge: low asks for the next byte, high ends the read.
    if (data) {
      state_.mode = kEepromIdle;
      state_.dataOut = 1;
    } else {
      ++state_.pointer;
      state_.bit = 9;
    }
  }
}

void Eeprom::ClockFall() {
  if (state_.mode == kEepromIdle) return;
  if (state_.acking) {
    state_.acking = 0;
    state_.dataOut = 1;
    state_.bit = 0;
    state_.shift = 0;
    // After a read select, the first data bit must be out before the next rising edge.
    if (state_.mode == kEepromRead) PresentBit();
    return;
  }
  if (state_.mode != kEepromRead) {
    if (state_.bit == 8) Received(state_.shift);
    return;
  }
  if (state_.bit < 8) {
    PresentBit();
  } else if (state_.bit == 8) {
    state_.dataOut = 1;  // the host's acknowledge slot
  } else {
    state_.bit = 0;
    PresentBit();
  }
}

}  // namespace pc::boards
