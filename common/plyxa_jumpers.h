// The PLYXA variable: the jumper settings of a PLYXA board as a string of
// characters. Digits '2' to '4' are the memory-window jumpers, '5' to '8'
// the I/O-port jumpers; every other character is ignored.
#pragma once

#include <cstdint>
#include <string_view>

namespace korv {

// Sets `ioBase` and `memLoc` from the PLYXA variable and returns 1; returns 0
// and leaves both untouched when the variable does not exist (the caller
// then applies its own defaults).
int16_t PlyxaJumpers(uint16_t& ioBase, uint16_t& memLoc);

// The decoding itself, from a given value: starts at 0x200 and 0x8000, then
// '2' adds 0x4000, '3' 0x2000, '4' 0x1000 to `memLoc` and '5' adds 0x80, '6'
// 0x40, '7' 0x20, '8' 0x10 to `ioBase`. A digit that occurs twice counts
// twice; the sums wrap at 16 bits.
void DecodePlyxaJumpers(std::string_view jumpers, uint16_t& ioBase, uint16_t& memLoc);

}  // namespace korv
