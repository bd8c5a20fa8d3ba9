// The PC's 80x25 text screen as the console writes it: a character and an
// attribute (background colour in the high four bits, text colour in the
// low four) for each cell, and the cursor. The terminal gets the same text;
// this copy is what a window shows while the program is in text mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc::dos {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr uint8_t kLightGreyOnBlack = 0x07;

struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = kLightGreyOnBlack;
};

struct TextScreen {
  std::array<TextCell, kTextColumns * kTextRows> cells{};
  int cursorRow = 0, cursorColumn = 0;
  uint8_t attribute = kLightGreyOnBlack;  // what is written next
  uint64_t changes = 0;                   // counts every change, for screens that show it

  const TextCell& At(int row, int column) const {
    return cells[size_t(row * kTextColumns + column)];
  }
};

const TextScreen& CurrentTextScreen();

// A switch into text mode: blank light grey on black, the cursor home.
void ResetTextScreen();

// Called after the console changed the text screen (a screen that shows it
// registers here; none by default).
void SetTextScreenWatcher(void (*watcher)());

}  // namespace pc::dos
