// The 8x16 character set of code page 437 the text screen shows, 256
// glyphs of 16 rows, top row first, most significant bit leftmost.
// Generated at build time from the console font Debian ships (see
// make_font_source.cmake).
#pragma once

#include <array>
#include <cstdint>

namespace pc::gx {

extern const std::array<std::array<uint8_t, 16>, 256> kCp437TextGlyphs;

}  // namespace pc::gx
