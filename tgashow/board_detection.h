// Finding an older PLYXA board: which I/O base answers, where its frame
// window sits and how many bits a pixel has. Every test puts back what it
// changed.
#pragma once

#include <cstdint>

namespace tgashow {

inline constexpr uint16_t kProbeIoBases[16] = {0x220, 0x230, 0x200, 0x210, 0x240, 0x250,
                                               0x260, 0x270, 0x220, 0x290, 0x2A0, 0x2B0,
                                               0x2C0, 0x2D0, 0x2E0, 0x2F0};
inline constexpr uint16_t kProbeSegments[8] = {0xA000, 0xD000, 0x8000, 0x9000,
                                               0xC000, 0xE000, 0xF000, 0xB000};

// True with the board's place and depth in the three in/out values; false
// leaves them as they were. A board of the wanted depth beats the first found.
bool ProbeBoard(int16_t& wantedDepth, uint16_t& ioBase, uint16_t& segment);
bool RasterCounterAlive(uint16_t ioBase);
bool MemoryPresent(uint16_t ioBase, uint16_t segment);
// 8, 16, 24, 32, -8 (8-bit with the M8 option) or -1 for an unknown pattern.
int16_t DetectDepth(uint16_t ioBase, uint16_t segment);
int16_t DetectM8(uint16_t ioBase);

}  // namespace tgashow
