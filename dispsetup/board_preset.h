// The fixed display set-up of the older PLYXA board at I/O base `ioBase`:
// overscan-on timing with a 241-line window (top 20, bottom 261), no
// interlace, black border. Every write waits for the raster counter to read
// 0, so it falls into the blanking time; a counter that never gets there within a second (no board
// at the I/O base) gives an error with exit code kExitNoRasterCounter, and
// nothing more is written.
#pragma once

#include <cstdint>
#include <span>

#include "base/expected.h"

namespace dispsetup {

struct DisplayPair {
  uint8_t index;
  uint16_t value;
};

// The mode register the display program is started with and finds after
// it has run; without a display program the board is left at 8000h.
inline constexpr uint16_t kModeForDisplayProgram = 0x8001;

// The 21 display registers of the preset, in the order they are written.
inline constexpr DisplayPair kDisplayPreset[21] = {
    {0, 64},   {8, 64}, {1, 363},  {9, 64}, {2, 20}, {10, 20}, {3, 261},
    {11, 261}, {20, 0}, {4, 363},  {5, 17}, {6, 0},  {7, 511}, {12, 20},
    {13, 22},  {14, 0}, {15, 511}, {16, 0}, {17, 0}, {18, 0},  {19, 3},
};

// Returns once two successive reads of the raster counter agree on 0.
korv::Status WaitCounterZero(uint16_t ioBase);

// Waits for the counter to leave 0 and come back to it, then writes each
// pair through the display data port with mode byte `modeByte`.
korv::Status WriteDisplayTable(uint16_t ioBase, std::span<const DisplayPair> pairs,
                               uint8_t modeByte);

// Low byte, then high byte of the mode register.
void WriteModeRegister(uint16_t ioBase, uint16_t mode);

// The display table, then, each after its own wait for the counter: mode
// 8001h, vertical pan 15, the overscan strobe, control byte 0, the border
// black, mode 8000h.
korv::Status PresetBoard(uint16_t ioBase);

}  // namespace dispsetup
