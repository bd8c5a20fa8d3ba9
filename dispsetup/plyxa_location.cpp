/*
 * Turns the PLYXA variable into the board's segment and I/O base. DecodePlyxaLocation picks a row
 * by the first character and takes the I/O base from that row, from IoTail or from the shared
 * jumper decoder. A 0 in either field means the value did not give it, and ReadPlyxaLocation stops
 * the program on that.
 */
#include "dispsetup/plyxa_location.h"

#include <string>

#include "common/plyxa_jumpers.h"
#include "dispsetup/dispsetup.h"
#include "pc/dos/dos.h"

namespace dispsetup {
namespace {

// The I/O base the digits from position k on give: 6 240h, 67 260h,
// 678 270h, 68 250h, 7 220h, 78 230h, 8 210h, anything else 200h.
uint16_t IoTail(std::string_view c, size_t k) {
  // Positions past the end read as '\0', so a short value falls through to the shorter match: "36"
  // gives 240h.
  auto at = [&](size_t i) { return i < c.size() ? c[i] : '\0'; };
  switch (at(k)) {
    case '6':
      if (at(k + 1) == '7') return at(k + 2) == '8' ? 0x270 : 0x260;
      return at(k + 1) == '8' ? 0x250 : 0x240;
    case '7':
      return at(k + 1) == '8' ? 0x230 : 0x220;
    case '8':
      return 0x210;
    default:
      return 0x200;
  }
}

uint16_t IoOfJumpers(std::string_view value) {
  uint16_t ioBase = 0, segment = 0;
  korv::DecodePlyxaJumpers(value, ioBase, segment);
  return ioBase;
}

}  // namespace

PlyxaLocation DecodePlyxaLocation(std::string_view value) {
  std::string_view c = value.substr(0, 4);
  char second = c.size() > 1 ? c[1] : '\0';
  switch (c.empty() ? '\0' : c[0]) {
    case '0':
      return {0xD000, 0x200};
    case '2':
      // Any other second character leaves the segment 0, which ReadPlyxaLocation refuses whatever
      // the I/O base is.
      return {uint16_t(second == '3' ? 0xE000 : second == '4' ? 0xD000 : 0), IoOfJumpers(value)};
    case '3':
      return {0xA000, IoTail(c, 1)};
    case '4':
      return {0x9000, IoTail(c, 1)};
    case '6':
      // The 6 is itself the first I/O digit, so reading starts at 0: "67" gives 260h, while "37"
      // skips its 3 and gives 220h.
      return {0x8000, IoTail(c, 0)};
    case '7':
      return {0x8000, IoOfJumpers(value)};
    case '8':
      return {0x8000, 0x210};
    default:
      return {};
  }
}

PlyxaLocation ReadPlyxaLocation() {
  PlyxaLocation location = DecodePlyxaLocation(pc::dos::GetEnv("PLYXA").value_or(""));
  if (location.segment == 0 || location.ioBase == 0) {
    pc::dos::ConsoleWriteLine("PLYXA VARIABLE IS NOT SET OR SET INCORRECTLY.");
    pc::dos::Terminate(kExitPlyxaNotSet);
  }
  return location;
}

}  // namespace dispsetup
