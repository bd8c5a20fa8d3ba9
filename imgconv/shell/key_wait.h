// Waiting for the user: a key from the keyboard, or a key or a click.
// Every key read here becomes the run's last key (Settings::lastKey).
#pragma once

#include <cstdint>

#include "imgconv/shell/settings.h"

namespace imgconv {

// Codes of the buttons among the keys WaitKeyOrClick returns: the right
// button answers as Enter, the middle one (or left and right) as Esc.
inline constexpr uint8_t kLeftClick = 1;
inline constexpr uint8_t kRightClick = 13;
inline constexpr uint8_t kMiddleClick = 27;

// Letters a to z in upper case; other keys as they are.
uint8_t UpperCaseKey(uint8_t key);

// Waits for a key and stores it as the last key. An extended key gives 0;
// its scan code is read with it, so it cannot come back as a second key.
uint8_t ReadPlainKey(Settings& settings);

// A key as the editors need it: an extended key keeps its scan code, so
// Insert (scan code 0x52) is told apart from the letter R.
inline constexpr uint8_t kInsertScanCode = 0x52;
struct KeyStroke {
  uint8_t code = 0;  // the character; 0 for an extended key
  uint8_t scan = 0;  // an extended key's scan code, else 0
  bool Extended() const { return code == 0; }
  bool IsInsert() const { return code == 0 && scan == kInsertScanCode; }
};
// Waits for a key and stores it as the last key (0 for an extended key, as
// ReadPlainKey does).
KeyStroke ReadKeyStroke(Settings& settings);

// What ended a wait, and where the pointer was then.
struct KeyOrClick {
  uint8_t code = 0;  // the key in upper case, or a click code above
  bool fromKeyboard = false;
  int16_t x = 0;
  int16_t y = 0;
};
KeyOrClick WaitForKeyOrClick(Settings& settings, bool showPointer);

// The key in upper case, or the click's code. With showPointer the pointer
// is drawn, follows the mouse and is erased at the end.
uint8_t WaitKeyOrClick(Settings& settings, bool showPointer);

}  // namespace imgconv
