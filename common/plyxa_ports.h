// The older PLYXA board as the programs drive it: its ports, the bits of its
// mode register, and the way its display registers are written (through one
// data port: the register's index while mode bit 6 is clear, then its value's
// low byte while it is set, with mode bit 7 carrying the value's bit 8).
// tgashow and dispsetup both program the board this way.
#pragma once

#include <cstdint>

namespace korv::plyxa {

// Ports, as offsets from the board's I/O base.
inline constexpr uint16_t kBorderPort = 0;  // four bytes of border colour, lowest first
inline constexpr uint16_t kControlPort = 1024;
inline constexpr uint16_t kDisplayDataPort = 1025;  // display register index, then data
inline constexpr uint16_t kSatHuePort = 1026;
inline constexpr uint16_t kVerticalPanPort = 1027;
inline constexpr uint16_t kMaskPort = 2048;  // a word: 2048 and 2049
inline constexpr uint16_t kBankPort = 2050;  // a read strobes overscan on
inline constexpr uint16_t kModePort = 3072;  // low byte of the mode register
inline constexpr uint16_t kModeHighPort = 3073;
inline constexpr uint16_t kRasterCounterPort = kModePort;  // what a read of the mode port gives

// Mode register bits.
inline constexpr uint16_t kModeEnable = 1 << 0;
inline constexpr uint16_t kModeBit2 = 1 << 2;  // cleared by tgashow's SetInterlace
inline constexpr uint16_t kModeDataPhase = 1 << 6;
inline constexpr uint16_t kModeDataBit8 = 1 << 7;
inline constexpr int kModeGenLockShift = 15;

// How a write of the mode register reaches the board: tgashow writes the
// whole word, dispsetup only its low byte.
enum class ModeWrite { kWord, kLowByte };

// The four writes of display register `index`: the mode without the data
// phase, the index, the mode with the data phase and bit 8 of `value`, the
// value's low byte. Returns the mode register as it was written last.
uint16_t WriteDisplayRegister(uint16_t ioBase, uint16_t mode, ModeWrite width, uint8_t index,
                              uint16_t value);

}  // namespace korv::plyxa
