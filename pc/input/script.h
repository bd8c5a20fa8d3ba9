// The input script format (PC_INPUT), one event a line; '#' starts a
// comment line, and on any line but `type` a comment after a blank:
//
//   type TEXT             one key for each character (printable ASCII)
//   key NAME|CHAR|CODE    Enter Esc Backspace Tab Space, Insert Delete Home End
//                         PgUp PgDn Up Down Left Right F1..F10 (any case); one
//                         character other than a digit (key y); or a code:
//                         13 or 0x0D is an ordinary key; 0x148, or 0x48
//                         extended, is the extended key with scan code 48h
//   move X Y              pointer to screen pixel X, Y (y downward)
//   click BUTTON [X Y]    press and release left, right, middle or both
//   press BUTTON / release BUTTON
//   after N polls         hold the next event back for N keyboard polls
//   snap FILE             hand FILE to the snapshot sink (the screen's PNG)
//
// Not part of the input interface; the parser is separate from the player so
// it can be tested and fuzzed on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::input {

struct ScriptEvent {
  enum class Kind { kKey, kMove, kPress, kRelease, kHold, kSnap };
  Kind kind = Kind::kKey;
  int line = 0;
  uint16_t key = 0;      // kKey: < 256 ordinary, 0x100 | scan code extended
  int x = 0, y = 0;      // kMove
  uint16_t buttons = 0;  // kPress, kRelease
  uint32_t polls = 0;    // kHold
  std::string file;      // kSnap
};

// Bounds of a script: a longer line, or a longer script, is refused.
inline constexpr size_t kMaxScriptLine = 4096;
inline constexpr size_t kMaxScriptBytes = 1024 * 1024;

// Parses a whole script; on the first bad line returns false with `error`
// "line N: ..." and leaves `events` empty.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace pc::input
