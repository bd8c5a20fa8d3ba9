// Text on imgconv's screen by cells of 8 pixels across and 10 down: cell
// (column c, row r) starts at pixel (8c - 5, 10r - 8). Each routine draws
// in replace mode and puts the write mode back as it found it.
#pragma once

#include <cstdint>
#include <string_view>

#include "imgconv/shell/settings.h"

namespace imgconv {

inline constexpr int16_t CellX(int16_t column) {
  return int16_t(8 * column - 5);
}
inline constexpr int16_t CellY(int16_t row) {
  return int16_t(10 * row - 8);
}

// In the current colour and text style; the kit's position is left at the
// end of the text.
void DrawTextAt(Settings& settings, int16_t column, int16_t row, std::string_view text);

// `colour` on light grey, at the cell when fine, else 3 pixels further left
// and 2 higher. Position and colour are kept; the text style is transparent
// with background 0 afterwards.
void DrawTextOpaqueAt(Settings& settings, int16_t column, int16_t row, uint32_t colour, bool fine,
                      std::string_view text);

// White on black at the coarse place (8c - 8, 10r - 10); position and
// colour are kept. The command notices use it.
void DrawLineAt(Settings& settings, int16_t column, int16_t row, std::string_view text);

}  // namespace imgconv
