// The PLYXA+ board: sixteen direct ports in four groups of four (offsets
// 0x000, 0x400, 0x800 and 0xC00 from the I/O base, plus 0 to 3), and behind
// them a file of indirect registers reached through an index port and a
// low/high data port pair. Register 0x91 bits 6 and 7 are the clock and
// data lines of the two-wire bus that carries the EEPROM, the two octal
// DACs and the subcarrier PLL; bit 3 of register 0xDE is the PLL's load
// enable.
//
// Direct ports, as offsets from the I/O base:
//   write                               read
//   0x000-3 border bytes (also 0xE0-3)  0x000 field/line status, 0x002 interrupt
//                                       status, 0x003 MASK0
//   0x400 mixer control (also 0xE4)     LBNK (bits 0-5)
//   0x401 index; data while MOD is set  SYNC
//   0x402 hue/saturation (also 0xE6)    the control register
//   0x403 OldVSTRT                      nothing (0xFF)
//   0x800 MASK0                         selects underscan (reads 0xFF)
//   0x801 MASK1                         MASK1
//   0x802 LBNK                          selects overscan (reads 0xFF)
//   0x803 HBNK                          HBNK (bits 0-5)
//   0xC00 control register              ROWC
//   0xC01 TAP/ZF/DM/GRAB/MS byte        the same byte
//   0xC02 indirect data, low byte       indirect data, low byte
//   0xC03 indirect data, high byte      indirect data, high byte
// The data ports reach the registers only while INAE (register 0x90 bit 3)
// is set; the legacy path (0x401 with MOD set) always does. Registers the
// board lacks, and the high byte of a byte register, read 0xFF. The board
// has no memory window of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "pc/boards/board.h"
#include "pc/boards/eeprom.h"
#include "pc/boards/octal_dac.h"
#include "pc/boards/subcarrier_pll.h"
#include "pc/boards/two_wire_bus.h"

namespace pc::boards {

inline constexpr uint32_t kPlyxaPlusStateVersion = 1;
inline constexpr int kPlyxaPlusDirectPorts = 16;
inline constexpr int kPlyxaPlusRegisters = 256;

// Control register (written at +0xC00, read back at +0x402).
inline constexpr uint8_t kControlMOD = 1 << 6;
// Register 0x90.
inline constexpr uint8_t kRegisterINAE = 1 << 3;
// Register 0x91: the two-wire bus lines.
inline constexpr uint8_t kBusClock = 1 << 6;
inline constexpr uint8_t kBusData = 1 << 7;
// Register 0xDE: the PLL load enable.
inline constexpr uint8_t kPllLoadEnable = 1 << 3;

enum ScanMode : uint8_t { kScanNone, kScanUnder, kScanOver };

struct PlyxaPlusState {
  uint16_t ioBase;
  uint16_t segment;
  // Last byte written to each direct port: +0x000..3, +0x400..3, +0x800..3, +0xC00..3.
  uint8_t direct[kPlyxaPlusDirectPorts];
  uint8_t index;                            // indirect register selected at +0x401
  uint8_t scan;                             // ScanMode
  uint16_t registers[kPlyxaPlusRegisters];  // byte registers use the low byte
  EepromState eeprom;
  OctalDacState dacs[2];  // at bus addresses 0x48 and 0x4C
  SubcarrierPllState pll;
};
static_assert(std::is_trivially_copyable_v<PlyxaPlusState> &&
              std::is_standard_layout_v<PlyxaPlusState>);

// A new board: the EEPROM holds `eeprom` (erased beyond it; the factory
// image when empty), everything else is cleared.
void InitPlyxaPlusState(PlyxaPlusState& state, uint16_t ioBase, uint16_t segment,
                        const std::vector<uint8_t>& eeprom);
bool PlyxaPlusStateValid(const PlyxaPlusState& state);

// 0: the board has no such register; 1: a byte register; 2: a word register.
int PlyxaPlusRegisterWidth(uint8_t index);

class PlyxaPlusBoard : public Board {
 public:
  explicit PlyxaPlusBoard(PlyxaPlusState& state);

  bool ReadPort(uint16_t port, uint8_t& value) override;
  bool WritePort(uint16_t port, uint8_t value) override;
  void Reset() override;
  std::string DumpJson() const override;

 private:
  uint8_t ReadRegisterLow(uint8_t index) const;
  void WriteRegisterLow(uint8_t index, uint8_t value);
  bool IndirectEnabled() const;

  PlyxaPlusState& state_;
  Eeprom eeprom_;
  OctalDac dac48_;
  OctalDac dac4c_;
  SubcarrierPll pll_;
  TwoWireBus bus_;
};

std::unique_ptr<Board> MakePlyxaPlus(PlyxaPlusState& state);

}  // namespace pc::boards
