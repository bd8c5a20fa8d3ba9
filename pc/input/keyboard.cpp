// The BIOS keyboard as the suite reads it: a key waiting, a key read, with
// extended keys as 0 followed by their scan code.
#include "pc/input/events.h"
#include "pc/input/input.h"

namespace pc::input {
namespace {

bool KeyQueued() {
  const EventState& events = Events();
  return events.pendingScan >= 0 || !events.keys.empty();
}

}  // namespace

bool KeyPressed() {
  Poll(PollKind::kKeyboard);
  return KeyQueued();
}

uint8_t ReadKey() {
  EventState& events = Events();
  if (events.pendingScan >= 0) {
    auto scan = static_cast<uint8_t>(events.pendingScan);
    events.pendingScan = -1;
    return scan;
  }
  for (;;) {
    Poll(PollKind::kKeyboard);
    if (!events.keys.empty()) break;
    if (NothingCanCome()) InputUsedUp();
    Pause();
  }
  uint16_t code = events.keys.front();
  events.keys.pop_front();
  if (code & kExtendedKey) {
    events.pendingScan = code & 0xFF;
    return 0;
  }
  return static_cast<uint8_t>(code);
}

void Idle() {
  EventState& events = Events();
  events.idlesWithoutKeyboardPoll =
      events.keyboardPolledSinceIdle ? 0 : events.idlesWithoutKeyboardPoll + 1;
  Poll(PollKind::kIdle);
  // Keys waiting are no help to a wait that does not look at the keyboard
  // (one holding on until a button is let go).
  const bool keysUnread = events.idlesWithoutKeyboardPoll > kUnseenPollLimit;
  if (NothingCanCome() || (keysUnread && NothingButKeysCanCome())) InputUsedUp();
  Pause();
}

}  // namespace pc::input
