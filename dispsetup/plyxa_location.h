// Where the board sits, from the PLYXA variable: dispsetup's own table of
// its first characters.
#pragma once

#include <cstdint>
#include <string_view>

namespace dispsetup {

// Only the I/O base is used; the segment only has to be there.
struct PlyxaLocation {
  uint16_t segment = 0;
  uint16_t ioBase = 0;
};

// The location a PLYXA value gives; a field stays 0 when the value does
// not give it. The first character picks the row: '0' D000h at 200h; '2'
// E000h after '3' or D000h after '4'; '3' A000h, '4' 9000h and '6' 8000h
// with the I/O digits that follow in order (6, 67, 678, 68, 7, 78, 8); '7'
// 8000h; '8' 8000h at 210h. The I/O base of the '2' and '7' rows is read
// the way PlyxaJumpers reads it for veldorin and tgashow, so one value
// names one board to the whole suite.
PlyxaLocation DecodePlyxaLocation(std::string_view value);

// The location PLYXA gives, or a stop of the program with kExitPlyxaNotSet
// and the PLYXA message when the value gives no segment or no I/O base.
PlyxaLocation ReadPlyxaLocation();

}  // namespace dispsetup
