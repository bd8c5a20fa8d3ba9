/*
 * Blocks until a key or a button arrives, reading keys through one function so that
 * Settings::lastKey stays in step, and idling between polls while the pointer follows the mouse.
 */
#include "imgconv/shell/key_wait.h"

#include "imgconv/shell/pointer.h"
#include "imgconv/shell/settings.h"
#include "pc/input/input.h"

namespace imgconv {
namespace {

// Called with a button down, so the default case is the middle one.
uint8_t ClickCode(int16_t buttons) {
  switch (buttons) {
    case kLeftButton:
      return kLeftClick;
    case kRightButton:
      return kRightClick;
    default:
      return kMiddleClick;
  }
}

}  // namespace

uint8_t UpperCaseKey(uint8_t key) {
  return (key >= 'a' && key <= 'z') ? uint8_t(key - 'a' + 'A') : key;
}

uint8_t ReadPlainKey(Settings& settings) {
  return ReadKeyStroke(settings).code;
}

KeyStroke ReadKeyStroke(Settings& settings) {
  KeyStroke key;
  key.code = pc::input::ReadKey();
  if (key.code == 0) key.scan = pc::input::ReadKey();
  settings.lastKey = key.code;
  return key;
}

KeyOrClick WaitForKeyOrClick(Settings& settings, bool showPointer) {
  TrackedPointer pointer(settings, showPointer);
  KeyOrClick result;
  for (;;) {
    // Keys come before clicks. A button already down when the pointer was made still counts,
    // because its state is tested before the first Follow.
    if (pc::input::KeyPressed()) {
      result.code = UpperCaseKey(ReadPlainKey(settings));
      result.fromKeyboard = true;
      break;
    }
    if (pointer.buttons != kNoButton) {
      result.code = ClickCode(pointer.buttons);
      break;
    }
    pc::input::Idle();
    pointer.Follow();
  }
  pointer.Hide();
  result.x = pointer.x;
  result.y = pointer.y;
  return result;
}

uint8_t WaitKeyOrClick(Settings& settings, bool showPointer) {
  return WaitForKeyOrClick(settings, showPointer).code;
}

}  // namespace imgconv
