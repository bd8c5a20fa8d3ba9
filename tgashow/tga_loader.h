// Loading a TGA image into the board's frame memory: the header check, the
// colour map, plain and run-length encoded pixels, pixel-size conversion and
// the row-by-row copy through the banked window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/tga_header.h"
#include "pc/dos/dos.h"
#include "tgashow/plyxa_registers.h"

namespace tgashow {

// LoadTga results.
inline constexpr int kTgaOk = 0;
inline constexpr int kTgaNotFound = -1;
inline constexpr int kTgaFormatError = -2;
inline constexpr int kTgaNoMemory = -3;

// The file with ".tga" added when the name holds no '.'.
std::string TgaFileName(std::string_view name);
// Opens the file and reads its header: pc::dos::kOk, a DOS error from
// opening (nothing stays open), or kTgaFormatError for a file shorter than
// a header (closed again).
int ReadTgaHeader(std::string_view name, pc::dos::Handle& file, korv::tga::Header& header);
// The image types and pixel sizes the loader shows.
bool CheckTgaHeader(const korv::tga::Header& header);

int ConvertPixels(uint8_t* buffer, int count, int from, int to);
void ExpandColorMapped(uint8_t* buffer, const uint8_t* map, int count, int size);
// Where pixel x, y of the frame lies: its offset in the window and its bank,
// for pixels of 1 << pixelShift bytes.
void PixelAddress(int pixelShift, int x, int y, uint16_t& offset, int16_t& bank);
// Copies pixels x1..x2 of board row y; whatever lies outside the 512x512
// frame is left out.
void WriteRow(BoardDriver& driver, const uint8_t* pixels, int x1, int x2, int y, int page);

int LoadTga(BoardDriver& driver, std::string_view name, int x, int y, int page);

}  // namespace tgashow
