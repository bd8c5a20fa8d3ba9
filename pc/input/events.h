// The event state the keyboard, the mouse driver and the sources share: the
// key queue, the pointer, and the input script being played (not part of the
// input interface).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pc/input/script.h"

namespace pc::input {

enum class PollKind { kKeyboard, kMouse, kIdle };

struct EventState {
  bool started = false;   // PC_INPUT has been looked at
  bool scripted = false;  // a script is the source, not the terminal
  std::vector<ScriptEvent> script;
  size_t nextEvent = 0;
  uint32_t holdPolls = 0;  // "after N polls" still to pass

  // The last event applied waits until the program has taken it (read the
  // key, seen the mouse change through function 3), or until it has polled
  // kUnseenPollLimit times without doing so, so a run cannot stall on it.
  enum class Gate { kNone, kKeyUnread, kMouseUnseen };
  Gate gate = Gate::kNone;
  uint32_t gatePolls = 0;
  bool keyboardPolledSinceIdle = false;
  uint32_t idlesWithoutKeyboardPoll = 0;  // turns of a wait that does not read keys
  uint64_t fruitlessPolls = 0;            // polls since the last event, once nothing can come

  std::deque<uint16_t> keys;  // < 256 ordinary, 0x100 | scan code extended
  int pendingScan = -1;       // second half of an extended key

  int screenWidth = 640;
  int screenHeight = 480;
  int pointerX = 320;  // screen pixels, y downward
  int pointerY = 240;
  uint16_t buttons = 0;
  // A window's button change holds its later events back the same way, so
  // a click that comes as press and release at once is still seen pressed.
  bool windowButtonsUnseen = false;
  uint32_t windowButtonsPolls = 0;

  std::function<void()> pump;
  std::function<void(const std::string&)> snapshotSink;
};

inline constexpr uint32_t kUnseenPollLimit = 64;

EventState& Events();

// One poll of the program: lets the window deliver, takes terminal keys, and
// plays the script as far as the program has taken its events.
void Poll(PollKind kind);
// The mouse driver reports that the program has seen the pointer and buttons.
void MouseSeen();
// True when a script drives input and nothing more can arrive from it.
bool NothingCanCome();
// True when a script drives input and only keys already waiting are left.
bool NothingButKeysCanCome();
// Ends the run: the script, or standard input, is used up while the program waits.
[[noreturn]] void InputUsedUp();
// Lets time pass while the program waits on the terminal or a window.
void Pause();

}  // namespace pc::input

namespace pc::input {

// Moves keys the terminal has ready into the key queue, turning the escape
// sequences of arrow and function keys into extended keys.
void TakeTerminalKeys(std::deque<uint16_t>& keys);

// Back to the state of a machine just started (for Reset).
void ResetMouseDriver();
void ResetSerialPorts();

}  // namespace pc::input
