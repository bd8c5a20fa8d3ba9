// Parser of the input script format described in script.h.
#include "pc/input/script.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "pc/input/input.h"

namespace pc::input {
namespace {

// The error text in Position spells this limit out, so the two must change together.
constexpr int kLargestCoordinate = 32767;
constexpr uint32_t kLargestHold = 100'000'000;

struct NamedKey {
  const char* name;
  uint16_t code;
};

// Extended keys carry the kExtendedKey flag above their scan code: Up is 0x148, which ReadKey
// hands out as 0 and then 0x48. KeyCode searches this table before it tries characters and
// numbers.
constexpr std::array<NamedKey, 25> kKeyNames = {{
    {"Enter", 13},
    {"Esc", 27},
    {"Backspace", 8},
    {"Tab", 9},
    {"Space", 32},
    {"Insert", kExtendedKey | 0x52},
    {"Delete", kExtendedKey | 0x53},
    {"Home", kExtendedKey | 0x47},
    {"End", kExtendedKey | 0x4F},
    {"PgUp", kExtendedKey | 0x49},
    {"PgDn", kExtendedKey | 0x51},
    {"Up", kExtendedKey | 0x48},
    {"Down", kExtendedKey | 0x50},
    {"Left", kExtendedKey | 0x4B},
    {"Right", kExtendedKey | 0x4D},
    {"F1", kExtendedKey | 0x3B},
    {"F2", kExtendedKey | 0x3C},
    {"F3", kExtendedKey | 0x3D},
    {"F4", kExtendedKey | 0x3E},
    {"F5", kExtendedKey | 0x3F},
    {"F6", kExtendedKey | 0x40},
    {"F7", kExtendedKey | 0x41},
    {"F8", kExtendedKey | 0x42},
    {"F9", kExtendedKey | 0x43},
    {"F10", kExtendedKey | 0x44},
}};

// Counting '\r' as a blank lets scripts with CRLF line ends parse like those with plain newlines.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // After trailing blanks, start is already at the end of the text, and no empty word may be
    // added.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A string_view need not end in a null, so the comparison is bounded by the size. Requiring equal
// sizes first keeps "F1" from matching "F10".
bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A decimal or 0x-prefixed hexadecimal number, nothing after it.
std::optional<uint32_t> Number(std::string_view word) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  uint32_t value = 0;
  auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // For an unsigned value from_chars accepts no sign and reports overflow, so "-5" and
  // "4294967296" both fail. The end check rejects leftovers such as "12a", and also a bare "0x",
  // which is read in base 10 and stops at the x.
  if (word.empty() || failure != std::errc{} || end != word.data() + word.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<uint16_t> ButtonNamed(std::string_view word) {
  if (SameWord(word, "left")) return kLeft;
  if (SameWord(word, "right")) return kRight;
  if (SameWord(word, "middle")) return kMiddle;
  if (SameWord(word, "both")) return kLeft | kRight;
  return std::nullopt;
}

// Reads "X Y" into the event; returns an error text or "".
std::string Position(std::string_view xWord, std::string_view yWord, ScriptEvent& event) {
  std::optional<uint32_t> x = Number(xWord), y = Number(yWord);
  if (!x || !y || *x > kLargestCoordinate || *y > kLargestCoordinate) {
    return "a position is two numbers from 0 to 32767";
  }
  event.kind = ScriptEvent::Kind::kMove;
  event.x = static_cast<int>(*x);
  event.y = static_cast<int>(*y);
  return {};
}

std::string KeyCode(const std::vector<std::string_view>& words, uint16_t& code) {
  if (words.size() < 2) return "key needs a name or a code";
  for (const NamedKey& named : kKeyNames) {
    if (SameWord(words[1], named.name)) {
      if (words.size() != 2) return "key takes one name";
      code = named.code;
      return {};
    }
  }
  // Digits are left to the number branch below: "key 5" is code 5, while the character '5' is "key
  // 53".
  if (words.size() == 2 && words[1].size() == 1 && words[1][0] > ' ' && words[1][0] <= '~' &&
      !std::isdigit(static_cast<unsigned char>(words[1][0]))) {
    code = static_cast<uint8_t>(words[1][0]);  // "key y": that character
    return {};
  }
  std::optional<uint32_t> value = Number(words[1]);
  if (!value) return "unknown key \"" + std::string(words[1]) + "\"";
  bool extended = false;
  if (words.size() == 3 && (SameWord(words[2], "extended") || SameWord(words[2], "(extended)"))) {
    extended = true;
  } else if (words.size() != 2) {
    return "a key code is followed by nothing or \"extended\"";
  }
  // With "extended" the value is a bare scan code, so "0x48 extended" becomes 0x148. Without it
  // the number may carry the flag itself, and 0x148 passes as it stands; 0x100 is refused because
  // its scan code would be 0.
  if (extended ? (*value == 0 || *value > 0xFF)
               : (*value == 0 || *value > 0x1FF || *value == 0x100)) {
    return "key code out of range (1 to 255, or 0x101 to 0x1FF for an extended key)";
  }
  code = static_cast<uint16_t>(extended ? (kExtendedKey | *value) : *value);
  return {};
}

// Parses one line that holds a command; appends its events or returns an error.
std::string ParseLine(std::string_view line, int number, std::vector<ScriptEvent>& events) {
  // The line must hold at least one word, because allWords[0] is read unchecked; ParseScript skips
  // blank lines first. Some events may already be appended when an error is returned, and
  // ParseScript clears them.
  std::vector<std::string_view> allWords = Words(line);
  std::string_view command = allWords[0];
  if (SameWord(command, "type")) {
    // Cut from the raw line rather than the words, so repeated blanks, trailing blanks and '#' are
    // typed too: "type a  #b" gives five keys.
    std::string_view text = line.substr(line.find(command) + command.size());
    if (!text.empty()) text.remove_prefix(1);  // the one blank after "type"
    while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty()) return "type needs text";
    for (char c : text) {
      if (c < 0x20 || c > 0x7E) return "type takes printable ASCII; use key CODE for other keys";
      ScriptEvent event;
      event.line = number;
      event.key = static_cast<uint8_t>(c);
      events.push_back(event);
    }
    return {};
  }

  // Elsewhere a blank followed by '#' starts a comment.
  std::vector<std::string_view> words;
  // The command itself never starts with '#', so words keeps at least that one. "key #" ends up
  // without an argument; that character has to be given by its code, "key 35".
  for (std::string_view word : allWords) {
    if (word.starts_with('#')) break;
    words.push_back(word);
  }
  ScriptEvent event;
  event.line = number;
  if (SameWord(command, "key")) {
    if (std::string error = KeyCode(words, event.key); !error.empty()) return error;
  } else if (SameWord(command, "move")) {
    if (words.size() != 3) return "move needs x and y";
    if (std::string error = Position(words[1], words[2], event); !error.empty()) return error;
  } else if (SameWord(command, "click") || SameWord(command, "press") ||
             SameWord(command, "release")) {
    bool click = SameWord(command, "click");
    if (words.size() < 2)
      return std::string(command) + " needs a button (left, right, middle, both)";
    std::optional<uint16_t> buttons = ButtonNamed(words[1]);
    if (!buttons) return "unknown button \"" + std::string(words[1]) + "\"";
    // "click left 10 20" becomes three events: a move to 10, 20, a press and a release. Without a
    // position the move is left out, and the click happens wherever the pointer is.
    if (click && words.size() == 4) {
      if (std::string error = Position(words[2], words[3], event); !error.empty()) return error;
      events.push_back(event);
    } else if (words.size() != 2) {
      return click ? "click takes a button and an optional x y"
                   : std::string(command) + " takes a button";
    }
    bool press = !SameWord(command, "release");
    event.kind = press ? ScriptEvent::Kind::kPress : ScriptEvent::Kind::kRelease;
    event.buttons = *buttons;
    if (click) {
      events.push_back(event);
      event.kind = ScriptEvent::Kind::kRelease;
    }
  } else if (SameWord(command, "after")) {
    // A wrong word count gives no number, so the next test succeeds before it would read words[2]
    // out of range.
    std::optional<uint32_t> polls = words.size() == 3 ? Number(words[1]) : std::nullopt;
    if (!polls || !(SameWord(words[2], "polls") || SameWord(words[2], "poll"))) {
      return "after needs \"after N polls\"";
    }
    if (*polls > kLargestHold) return "after takes at most 100000000 polls";
    event.kind = ScriptEvent::Kind::kHold;
    event.polls = *polls;
  } else if (SameWord(command, "snap")) {
    // Cut from the raw line so that a name may contain blanks: "snap my shot.png # end" gives "my
    // shot.png".
    std::string_view file = Trim(line.substr(line.find(command) + command.size()));
    size_t comment = file.find(" #");
    if (comment != std::string_view::npos) file = Trim(file.substr(0, comment));
    if (file.empty()) return "snap needs a file name";
    event.kind = ScriptEvent::Kind::kSnap;
    event.file = file;
  } else {
    return "unknown command \"" + std::string(command) + "\"";
  }
  // For a click this adds the release, as the press and any move are already in the list.
  events.push_back(event);
  return {};
}

}  // namespace

// Fills events in script order and returns true, or leaves events empty and returns false with the
// reason in error. On success error is not touched, so the return value is what tells the outcome.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
  events.clear();
  if (text.size() > kMaxScriptBytes) {
    error = "is larger than " + std::to_string(kMaxScriptBytes / 1024) + " KB";
    return false;
  }
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted as well, so a reported number matches the line in the
    // script.
    ++number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still parsed, and a newline at the very end does not start
    // another line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Measured before trimming, so blanks, a '\r' and comments count towards the limit.
    if (line.size() > kMaxScriptLine) {
      error = "line " + std::to_string(number) + ": longer than " + std::to_string(kMaxScriptLine) +
              " characters";
      events.clear();
      return false;
    }
    std::string_view content = Trim(line);
    if (content.empty() || content.starts_with('#')) continue;
    // The untrimmed line is passed on because trailing blanks matter to "type"; content only
    // decides whether there is a command.
    if (std::string problem = ParseLine(line, number, events); !problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      events.clear();
      return false;
    }
  }
  return true;
}

}  // namespace pc::input
