// The TGA files the converters read and write: an 18-byte header, an image
// ID the reader skips, then uncompressed pixels blue, green, red (and a
// fourth byte at 32 bits), bottom row first and left to right as written
// here, in any order the header gives as read.
#pragma once

#include <cstdint>

#include "base/tga_header.h"

namespace imgconv::tga {

using korv::tga::kHeaderSize;

// Uncompressed true-colour, no colour map, 24 or 32 bits a pixel.
bool IsConvertible(const korv::tga::Header& header);
// The header of an uncompressed 24- or 32-bit file, bottom-left origin.
void WriteHeader(uint8_t (&bytes)[kHeaderSize], uint16_t width, uint16_t height, bool bits32);

}  // namespace imgconv::tga
