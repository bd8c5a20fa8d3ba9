#include "pc/dos/text_screen.h"

#include <algorithm>

#include "pc/dos/internal.h"

namespace pc::dos {
namespace {

TextScreen& Screen() {
  static TextScreen screen;
  return screen;
}

using Watcher = void (*)();

Watcher& CurrentWatcher() {
  static Watcher watcher = nullptr;
  return watcher;
}

void Changed() {
  ++Screen().changes;
  if (CurrentWatcher() != nullptr) CurrentWatcher()();
}

TextCell& CellAt(int row, int column) {
  return Screen().cells[size_t(row * kTextColumns + column)];
}

// The cursor goes down a row; below the last row the screen scrolls up and
// the new row is blank in the current attribute.
void NextRow() {
  TextScreen& s = Screen();
  if (++s.cursorRow < kTextRows) return;
  s.cursorRow = kTextRows - 1;
  std::copy(s.cells.begin() + kTextColumns, s.cells.end(), s.cells.begin());
  std::fill(s.cells.end() - kTextColumns, s.cells.end(), TextCell{' ', s.attribute});
}

}  // namespace

const TextScreen& CurrentTextScreen() {
  return Screen();
}

void SetTextScreenWatcher(void (*watcher)()) {
  CurrentWatcher() = watcher;
}

void ResetTextScreen() {
  TextScreen& s = Screen();
  const uint64_t changes = s.changes;
  s = TextScreen{};
  s.changes = changes + 1;
}

// As the BIOS writes characters: bell sounds, backspace steps back, tab goes
// to the next multiple of 8, a line feed starts a new line (the terminal
// turns it into return and line feed too), a return goes to column 0;
// anything else is a character, and the 81st wraps to the next row.
void TextScreenWrite(std::string_view cp437) {
  TextScreen& s = Screen();
  for (char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case 7:
        break;
      case 8:
        s.cursorColumn = std::max(0, s.cursorColumn - 1);
        break;
      case 9:
        s.cursorColumn = std::min(kTextColumns - 1, (s.cursorColumn / 8 + 1) * 8);
        break;
      case 10:
        s.cursorColumn = 0;
        NextRow();
        break;
      case 13:
        s.cursorColumn = 0;
        break;
      default:
        if (s.cursorColumn == kTextColumns) {
          s.cursorColumn = 0;
          NextRow();
        }
        CellAt(s.cursorRow, s.cursorColumn) = TextCell{byte, s.attribute};
        ++s.cursorColumn;
        break;
    }
  }
  if (cp437.find_first_not_of('\a') != std::string_view::npos) Changed();  // a bell shows nothing
}

void TextScreenClear() {
  TextScreen& s = Screen();
  s.cells.fill(TextCell{' ', s.attribute});
  s.cursorRow = s.cursorColumn = 0;
  Changed();
}

void TextScreenSetCursor(int row, int column) {
  TextScreen& s = Screen();
  s.cursorRow = std::clamp(row, 0, kTextRows - 1);
  s.cursorColumn = std::clamp(column, 0, kTextColumns - 1);
  Changed();
}

void TextScreenSetColours(int text, int background) {
  Screen().attribute = uint8_t((background & 0x07) << 4 | (text & 0x0F));
}

}  // namespace pc::dos
