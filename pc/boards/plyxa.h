// The older PLYXA board: a 512x512 frame of 8, 16, 24 or 32-bit pixels seen
// through a 32 KB banked window, a free-running raster counter, a write mask,
// 22 indirect display registers and, on 8-bit boards with the M8 option,
// sixteen M8 registers with eight output maps of red, green and blue lookup
// tables.
//
// Ports, as offsets from the board's I/O base (byte wide; a word access is
// the low byte at the port and the high byte at the next one):
//   0..3        border colour, lowest byte first
//   1024        control byte; on M8 boards also the M8 mode/select byte
//               (high nibble: selected M8 register)
//   1025        display register index while mode bit 6 is clear, its data
//               while it is set (mode bit 7 gives data bit 8)
//   1026        saturation/hue; on M8 boards also the selected M8 register's data
//   1027        vertical pan
//   2048, 2049  write mask
//   2050        bank of the frame window; on M8 boards reads back the lookup
//               entry at the lookup index while register 8, 9 or 10 is selected
//   3072, 3073  mode register; a read of 3072 is the raster counter
// Everything else reads 0xFF (the bus answers for ports nobody decodes).
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "pc/boards/board.h"

namespace pc::boards {

inline constexpr int kPlyxaFrameSide = 512;
inline constexpr uint32_t kPlyxaWindowBytes = 32768;
inline constexpr uint32_t kPlyxaFrameBytesMax = kPlyxaFrameSide * kPlyxaFrameSide * 4;
inline constexpr int kPlyxaDisplayRegisters = 22;
inline constexpr int kPlyxaM8Registers = 16;
inline constexpr int kPlyxaOutputMaps = 8;
// The raster counter runs 0..kPlyxaRasterLast and advances once every
// kPlyxaReadsPerLine reads, so every run sees the same sequence.
inline constexpr uint8_t kPlyxaRasterLast = 243;
inline constexpr uint8_t kPlyxaReadsPerLine = 4;

// The whole board, as its state file holds it.
struct PlyxaState {
  static constexpr uint32_t kMagic = 0x4158'4C50;  // "PLXA"
  static constexpr uint32_t kVersion = 1;

  uint32_t magic;
  uint32_t version;
  // Configuration: fixed when the board is added.
  uint16_t ioBase;
  uint16_t segment;
  int16_t depth;  // 8, 16, 24 or 32
  uint8_t m8;     // 1: the M8 option is fitted (8-bit boards only)
  uint8_t unused;
  // Registers.
  uint16_t mode;
  uint16_t mask;
  uint32_t border;
  uint8_t bank;
  uint8_t control;
  uint8_t satHue;
  uint8_t pan;
  uint8_t displayIndex;
  uint8_t lutIndex;
  uint8_t raster;
  uint8_t rasterReads;
  uint16_t display[kPlyxaDisplayRegisters];
  uint8_t m8Registers[kPlyxaM8Registers];
  uint8_t lut[kPlyxaOutputMaps][3][256];  // [map][red, green, blue][index]
  uint8_t frame[kPlyxaFrameBytesMax];     // 512 rows, row 0 first
};
static_assert(std::is_trivially_copyable_v<PlyxaState> && std::is_standard_layout_v<PlyxaState>);

// A new board: configuration as given, every register and the frame cleared.
void InitPlyxaState(PlyxaState& state, uint16_t ioBase, uint16_t segment, int depth, bool m8);
// False for a state that no PLYXA board can have (foreign or damaged file).
bool PlyxaStateValid(const PlyxaState& state);

class PlyxaBoard : public Board {
 public:
  explicit PlyxaBoard(PlyxaState& state) : state_(state) {}

  bool ReadPort(uint16_t port, uint8_t& value) override;
  bool WritePort(uint16_t port, uint8_t value) override;
  bool ReadMemory(uint32_t linear, uint8_t& value) override;
  bool WriteMemory(uint32_t linear, uint8_t value) override;
  void Reset() override;
  std::string DumpJson() const override;

  // 1, 2 or 4 bytes a pixel (a 24-bit board keeps 4-byte pixels).
  int BytesPerPixel() const;
  // The frame as the window shows it: 512 rows of 512 pixels, row 0 first.
  std::vector<uint8_t> Frame() const;
  // The picture the board shows: 512x512 pixels of red, green, blue bytes.
  std::vector<uint8_t> RenderRgb() const;

 private:
  int OutputMap() const;
  uint32_t FrameSize() const;
  bool FourthByteMissing(uint32_t address) const;
  uint8_t MaskFor(uint32_t address) const;
  bool WindowAddress(uint32_t linear, uint32_t& address) const;
  void WriteM8Data(uint8_t value);

  PlyxaState& state_;
};

std::unique_ptr<Board> MakePlyxa(PlyxaState& state);

}  // namespace pc::boards
