// Keys typed on the terminal. Arrow, editing and function keys arrive as
// escape sequences (ESC [ A, ESC [ 2 ~, ESC O P, ...) and become the PC's
// extended keys; a lone Esc is told apart by the pause after it.
#include <string>

#include "pc/dos/dos.h"
#include "pc/input/events.h"
#include "pc/input/input.h"

namespace pc::input {
namespace {

constexpr int kSequenceWaitMilliseconds = 30;
constexpr int kEsc = 27;

struct Sequence {
  const char* tail;  // what follows ESC
  uint8_t scan;
};

constexpr Sequence kSequences[] = {
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},   {"[H", 0x47},   {"[F", 0x4F},
    {"OA", 0x48},   {"OB", 0x50},   {"OC", 0x4D},   {"OD", 0x4B},   {"OH", 0x47},   {"OF", 0x4F},
    {"[1~", 0x47},  {"[2~", 0x52},  {"[3~", 0x53},  {"[4~", 0x4F},  {"[5~", 0x49},  {"[6~", 0x51},
    {"[7~", 0x47},  {"[8~", 0x4F},  {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},   {"OS", 0x3E},
    {"[11~", 0x3B}, {"[12~", 0x3C}, {"[13~", 0x3D}, {"[14~", 0x3E}, {"[15~", 0x3F}, {"[17~", 0x40},
    {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44}, {"[[A", 0x3B},  {"[[B", 0x3C},
    {"[[C", 0x3D},  {"[[D", 0x3E},  {"[[E", 0x3F},
};

// Reads the rest of an escape sequence: '[' or 'O', parameters, one final
// letter or '~'. Returns "" for a lone Esc.
std::string ReadSequenceTail() {
  std::string tail;
  if (!pc::dos::TerminalKeyWithin(kSequenceWaitMilliseconds)) return tail;
  int introducer = pc::dos::TerminalReadKey();
  if (introducer != '[' && introducer != 'O') {
    if (introducer >= 0) tail += static_cast<char>(introducer);
    return tail;
  }
  tail += static_cast<char>(introducer);
  while (tail.size() < 8 && pc::dos::TerminalKeyWithin(kSequenceWaitMilliseconds)) {
    int byte = pc::dos::TerminalReadKey();
    if (byte < 0) break;
    tail += static_cast<char>(byte);
    bool parameter = (byte >= '0' && byte <= '9') || byte == ';' || (byte == '[' && tail == "[[");
    if (!parameter) break;
  }
  return tail;
}

}  // namespace

void TakeTerminalKeys(std::deque<uint16_t>& keys) {
  while (pc::dos::TerminalKeyWaiting()) {
    int byte = pc::dos::TerminalReadKey();
    if (byte < 0) return;
    if (byte == '\n') byte = 13;  // Enter, from a pipe or a terminal that maps it
    if (byte == 0x7F) byte = 8;   // the Backspace key of most terminals
    if (byte != kEsc) {
      keys.push_back(static_cast<uint16_t>(byte));
      continue;
    }
    std::string tail = ReadSequenceTail();
    if (tail.empty()) {
      keys.push_back(kEsc);
    } else if (tail.size() == 1) {  // Esc and then an ordinary key
      keys.push_back(kEsc);
      keys.push_back(static_cast<uint8_t>(tail[0]));
    } else {
      for (const Sequence& sequence : kSequences) {
        if (tail == sequence.tail) keys.push_back(kExtendedKey | sequence.scan);
      }
      // Sequences of keys the PC does not have are dropped.
    }
  }
}

}  // namespace pc::input
