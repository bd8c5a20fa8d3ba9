/*
 * Turns the characters of an environment variable into two base addresses by adding a power of two
 * for each recognised digit.
 */
#include "common/plyxa_jumpers.h"

#include <optional>
#include <string>

#include "pc/dos/dos.h"

namespace korv {

void DecodePlyxaJumpers(std::string_view jumpers, uint16_t& ioBase, uint16_t& memLoc) {
  ioBase = 0x200;
  memLoc = 0x8000;
  for (char c : jumpers) {
    if (c >= '2' && c <= '4') {
      // "23" gives 0x8000 + 0x4000 + 0x2000 = 0xE000; "22" wraps to 0.
      memLoc = static_cast<uint16_t>(memLoc + (0x1000 << ('4' - c)));
    } else if (c >= '5' && c <= '8') {
      ioBase = static_cast<uint16_t>(ioBase + (0x10 << ('8' - c)));
    }
  }
}

int16_t PlyxaJumpers(uint16_t& ioBase, uint16_t& memLoc) {
  std::optional<std::string> value = pc::dos::GetEnv("PLYXA");
  if (!value) return 0;
  DecodePlyxaJumpers(*value, ioBase, memLoc);
  return 1;
}

}  // namespace korv
