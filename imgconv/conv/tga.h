// The TGA file as the converters read and write it: an 18-byte header,
// an image ID the reader skips, then uncompressed pixels blue, green, red
// (and a fourth byte at 32 bits), bottom row first as written here.
#pragma once

#include <cstdint>

namespace imgconv::tga {

inline constexpr uint32_t kHeaderSize = 18;

struct Header {
  uint8_t idLength = 0;
  uint8_t colourMapType = 0;
  uint8_t imageType = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t depth = 0;
  uint8_t descriptor = 0;
};

Header ReadHeader(const uint8_t (&bytes)[kHeaderSize]);
// Uncompressed true-colour, no colour map, 24 or 32 bits a pixel.
bool IsConvertible(const Header& header);
// Bytes from the start of the file to the end of the pixel data, in 64
// bits so the sum cannot overflow.
uint64_t DataEnd(const Header& header);
// The header of an uncompressed 24- or 32-bit file, bottom-left origin.
void WriteHeader(uint8_t (&bytes)[kHeaderSize], uint16_t width, uint16_t height, bool bits32);

}  // namespace imgconv::tga
