/*
 * Derives a tablet's port numbers as fixed offsets from its serial port's base: port 2 gives
 * 0x2F8, 0x2F9, 0x2FB and 0x2FD.
 */
#include "imgconv/shell/settings.h"

namespace imgconv {

TabletPorts TabletPortsOf(uint8_t port) {
  static constexpr uint16_t kBases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  // Numbers outside 1..4 take port 1's base, which keeps the index in the table.
  uint16_t base = kBases[(port >= 1 && port <= 4) ? port - 1 : 0];
  return {base, uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 5)};
}

}  // namespace imgconv
