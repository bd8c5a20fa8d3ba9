/*
 * Checks at start that DISPLAYCFG names a resolution the program knows, and reads from ZEL whether
 * the pointing device is a mouse. CheckResolution pulls the numbers after DH and DV out with
 * FindKeyNumber and looks the pair up in a fixed table. An unset variable and an unknown pair each
 * end the program with their own exit code.
 */
#include "dispsetup/resolution.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/fixed_string.h"
#include "dispsetup/dispsetup.h"
#include "pc/dos/dos.h"

namespace dispsetup {
namespace {

struct Resolution {
  int16_t horizontal;
  int16_t vertical;
};
constexpr Resolution kKnownResolutions[] = {
    {720, 578}, {740, 578}, {720, 486}, {756, 486}, {512, 482}};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The lambda takes unsigned char because std::toupper is undefined for negative values other than
// EOF.
std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

}  // namespace

// The flag is set first and cleared only at the end, so every early return counts as a failure; it
// alone tells a real 0 from a missing number.
int16_t FindKeyNumber(std::string_view key, std::string_view text, bool& failed) {
  failed = true;
  size_t at = key.empty() ? std::string_view::npos : text.find(key);
  if (at == std::string_view::npos) return 0;
  // The scan skips whatever stands before the first digit or minus sign, the rest of the key
  // included, so "DH720" and "DH=720" both give 720.
  size_t start = at + 1;
  while (start < text.size() && text[start] != '-' && !IsDigit(text[start])) ++start;
  if (start == text.size()) return 0;
  bool negative = text[start] == '-';
  size_t end = start + 1;
  int32_t magnitude = negative ? 0 : text[start] - '0';
  bool digits = !negative;
  for (; end < text.size() && IsDigit(text[end]); ++end) {
    digits = true;
    // Held just past the 16-bit range, so a long run of digits cannot overflow.
    magnitude = std::min<int32_t>(magnitude * 10 + (text[end] - '0'), 32769);
  }
  int32_t value = negative ? -magnitude : magnitude;
  // The cap of 32769 is out of range with either sign, while 32768 is still accepted as -32768. A
  // minus sign with no digit after it fails too.
  if (!digits || value < INT16_MIN || value > INT16_MAX) return 0;
  failed = false;
  return int16_t(value);
}

bool KnownResolution(int16_t horizontal, int16_t vertical) {
  return std::any_of(
      std::begin(kKnownResolutions), std::end(kKnownResolutions),
      [&](const Resolution& r) { return r.horizontal == horizontal && r.vertical == vertical; });
}

bool PointingDeviceIsMouse() {
  return UpperCase(pc::dos::GetEnv("ZEL").value_or("")).find("MOUSE") != std::string::npos;
}

void CheckResolution() {
  korv::FixedString<255> config(pc::dos::GetEnv("DISPLAYCFG").value_or(""));
  if (config.empty()) {
    pc::dos::ConsoleClear();
    pc::dos::ConsoleWriteLine("The environmental variable DISPLAYCFG is not set correctly");
    pc::dos::ConsoleWriteLine("System halted, check your installation procedure.");
    pc::dos::Terminate(kExitDisplayCfgNotSet);
  }
  bool failed = false;
  int16_t horizontal = FindKeyNumber("DH", config, failed);
  // A failed DH leaves both numbers 0, and 0 is in no known pair, so a missing key ends in the
  // unknown resolution stop.
  int16_t vertical = failed ? 0 : FindKeyNumber("DV", config, failed);
  if (!KnownResolution(horizontal, vertical)) {
    pc::dos::ConsoleSetColours(7, 0);
    pc::dos::ConsoleClear();
    pc::dos::ConsoleWriteLine("Unknown resolution, system halted");
    pc::dos::Terminate(kExitUnknownResolution);
  }
}

}  // namespace dispsetup
