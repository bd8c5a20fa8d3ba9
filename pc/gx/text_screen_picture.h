// The 80x25 text screen as a VGA monitor shows it: 8x16 character cells,
// the 16 text colours of the default palette, the cursor as a line across
// its cell's two scan lines above the bottom one.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/dos/text_screen.h"

namespace pc::gx {

inline constexpr int kTextCellWidth = 8;
inline constexpr int kTextCellHeight = 16;
inline constexpr int kTextPictureWidth = pc::dos::kTextColumns * kTextCellWidth;  // 640
inline constexpr int kTextPictureHeight = pc::dos::kTextRows * kTextCellHeight;   // 400

// The picture, 3 bytes (r, g, b) a pixel, row by row.
void RenderTextScreen(const pc::dos::TextScreen& screen, std::vector<uint8_t>& rgb);

}  // namespace pc::gx
