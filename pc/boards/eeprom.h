// The PLYXA+ serial EEPROM: 256 bytes on the two-wire bus at device address
// 0xA0 (write) / 0xA1 (read), with a one-byte word address. A write after
// the word address stores bytes from there on; a read sends bytes from the
// address pointer on for as long as the host acknowledges each, presenting
// every bit while the clock is low (the bit changes on the falling edge).
#pragma once

#include <array>
#include <cstdint>

#include "pc/boards/two_wire_bus.h"

namespace pc::boards {

inline constexpr int kEepromBytes = 256;
inline constexpr uint8_t kEepromDeviceWrite = 0xA0;
inline constexpr uint8_t kEepromDeviceRead = 0xA1;

// The EEPROM layout the board programs read: what a fresh board carries.
inline constexpr char kEepromSignature[] = "HALVERTONE PLYXA+";
inline constexpr uint8_t kEepromDac1 = 0x20;  // 8 calibration bytes for DAC 0x48
inline constexpr uint8_t kEepromDac2 = 0x28;  // 8 for DAC 0x4C
inline constexpr uint8_t kEepromPll = 0x30;   // 4 PLL load bytes, high byte first
inline constexpr uint8_t kEepromSerialNumber = 0x34;
inline constexpr uint8_t kEepromManufacture = 0x44;
inline constexpr uint8_t kEepromMemoryConfig = 0x54;  // low byte, then high byte
inline constexpr uint8_t kEepromBoardVersion = 0x56;
inline constexpr uint8_t kEepromDateMade = 0x5A;
inline constexpr uint8_t kEepromDateTested = 0x62;
inline constexpr uint8_t kEepromInitials = 0x6B;
inline constexpr uint16_t kFactoryMemoryConfig = 0xFFFF;

// A factory image: signature (unless `signature` is false: the header is
// left erased), calibration, PLL bytes and the memory-configuration word.
std::array<uint8_t, kEepromBytes> FactoryEeprom(uint16_t memoryConfig = kFactoryMemoryConfig,
                                                bool signature = true);

struct EepromState {
  uint8_t memory[kEepromBytes];
  uint8_t mode;     // EepromMode
  uint8_t shift;    // the byte being received
  uint8_t bit;      // bits of the current byte clocked so far; 8: acknowledge slot
  uint8_t pointer;  // address of the next byte read or written
  uint8_t dataOut;  // 0 while the EEPROM pulls the data line low
  uint8_t acking;   // 1 during the acknowledge clock it gives
};

enum EepromMode : uint8_t { kEepromIdle, kEepromSelect, kEepromAddress, kEepromWrite, kEepromRead };

bool EepromStateValid(const EepromState& state);
// Bus side as new (the memory is kept).
void ResetEepromBus(EepromState& state);

class Eeprom : public TwoWireDevice {
 public:
  explicit Eeprom(EepromState& state) : state_(state) {}
  void Start() override;
  void Stop() override;
  void ClockRise(bool data) override;
  void ClockFall() override;
  bool DataOut() const override { return state_.dataOut != 0; }

 private:
  void Received(uint8_t byte);
  void PresentBit();

  EepromState& state_;
};

}  // namespace pc::boards
