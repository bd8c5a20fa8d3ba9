/*
 * Fills the two records with start values and then lets the PLYXASET environment variable adjust
 * them. The variable is read as a run of single-letter keys, some with a number after them;
 * ParseKeyNumber finds that number and reports where it ends, and ApplyPlyxaSet goes on from
 * there. Nothing here touches the board: values land in the records, for the driver to program.
 * The start values must be stored first, since storing them wipes whatever the keys had set.
 */
#include "tgashow/plyxa_parameters.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "pc/dos/dos.h"

namespace tgashow {

// Both records are zeroed first, so fields not named here start at 0. pageLower is -1 so that the
// first SetPage call for a real bank differs from it and reaches the port.
void StoreStartValues(PlyxaParameterRecord& parameters, M8RegisterRecord& m8) {
  parameters = PlyxaParameterRecord{};
  parameters.segment = 0xA000;
  parameters.ioBase = 0x220;
  parameters.pageLower = -1;
  parameters.pageUpper = -1;
  parameters.boardType = -1;
  parameters.linesPerField = 200;
  parameters.contrast = 16;
  parameters.hue = 16;
  parameters.saturation = 4;

  m8 = M8RegisterRecord{};
  m8.offset = 50;
  m8.gain = 50;
  m8.modeRegister = 2;
  m8.cgaInterlace = 3;
}

namespace {

bool StartsNumber(char c) {
  return c == ' ' || c == '\t' || c == '-' || (c >= '0' && c <= '9');
}

int16_t Clamp(int16_t value, int16_t low, int16_t high) {
  return std::clamp(value, low, high);
}

// A percentage 0..100 scaled to 0..full; other numbers leave `field` alone.
void SetPercentage(int16_t number, int full, int16_t& field) {
  // Computed in int and rounded down: 50 with a full value of 31 gives 1550 / 100 = 15.
  if (number >= 0 && number <= 100) field = int16_t(full * number / 100);
}

}  // namespace

int16_t ParseKeyNumber(std::string_view text, size_t start, size_t& end) {
  end = start;
  if (end >= text.size() || !StartsNumber(text[end])) return 0;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '-')) ++end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;

  // The consumed text read as a decimal number the usual way: blanks, one
  // sign, digits; "--5" and "- 5" read as 0. 16-bit arithmetic wraps.
  size_t i = start;
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = i < end && text[i] == '-';
  if (negative) ++i;
  uint16_t value = 0;
  while (i < end && text[i] >= '0' && text[i] <= '9')
    value = uint16_t(value * 10 + (text[i++] - '0'));
  // Negating in 16 bits turns 5 into 65531, which converts to -5; an unsigned "40000" comes out as
  // -25536.
  return int16_t(negative ? uint16_t(-value) : value);
}

void ApplyPlyxaSet(std::string_view value, int16_t& wantedDepth, PlyxaParameterRecord& parameters,
                   M8RegisterRecord& m8) {
  size_t position = 0;
  while (position < value.size()) {
    char key = char(std::toupper(static_cast<unsigned char>(value[position])));
    size_t afterKey = position + 1;
    size_t end = afterKey;
    auto number = [&]() -> std::optional<int16_t> {
      int16_t n = ParseKeyNumber(value, afterKey, end);
      // A lone blank or minus counts as a number: "X-" moves end and yields 0, while in "XY" end
      // stays put and X changes nothing.
      if (end == afterKey) return std::nullopt;
      return n;
    };
    switch (key) {
      case 'T':
        // Another depth is ignored, but its digits are still consumed.
        if (auto n = number(); n && (*n == 8 || *n == 16 || *n == 24 || *n == 32)) wantedDepth = *n;
        break;
      case 'X':
        if (auto n = number()) parameters.xOffset = Clamp(*n, -10, 10);
        break;
      case 'Y':
        if (auto n = number()) parameters.yOffset = *n;
        break;
      case 'P':
        if (auto n = number())
          parameters.linesPerField = *n <= 0 ? 200 : std::min<int16_t>(*n, 241);
        break;
      case 'C':
        if (auto n = number()) SetPercentage(*n, 31, parameters.contrast);
        break;
      case 'H':
        if (auto n = number()) SetPercentage(*n, 31, parameters.hue);
        break;
      case 'S':
        if (auto n = number()) SetPercentage(*n, 7, parameters.saturation);
        break;
      case 'I':
        parameters.interlace = 0;
        if (auto n = number(); n && *n >= 0 && *n <= 3) parameters.interlace = *n;
        break;
      case 'N':
        parameters.interlace = 2;
        break;
      case 'G':
        parameters.genLock = 1;
        break;
      case 'R':
        parameters.rgbOrCv = 1;
        break;
      case 'V':
        parameters.vcrOrCam = 1;
        break;
      case 'B':
        parameters.vcrOrCam = 0;
        break;
      case 'E':
        parameters.overscanAvail = 1;
        break;
      case 'O':
        if (auto n = number()) m8.offset = Clamp(*n, 0, 255);
        break;
      case 'A':
        if (auto n = number()) m8.gain = Clamp(*n, 0, 255);
        break;
      case 'L':
        m8.loopThrough = 1;
        if (auto n = number()) m8.cgaInterlace = Clamp(*n, 0, 3);
        break;
      default:
        break;
    }
    // A key with a number goes on after the number; anything else after itself.
    position = end;
  }
}

void ReadPlyxaSet(int16_t& wantedDepth, PlyxaParameterRecord& parameters, M8RegisterRecord& m8) {
  if (std::optional<std::string> value = pc::dos::GetEnv("PLYXASET")) {
    ApplyPlyxaSet(*value, wantedDepth, parameters, m8);
  }
}

}  // namespace tgashow
