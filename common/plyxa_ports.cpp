/*
 * Writes a display register through an index phase and a data phase, switching between them by
 * rewriting the mode register before each data-port byte.
 */
#include "common/plyxa_ports.h"

#include "pc/ports/bus.h"

namespace korv::plyxa {
namespace {

void WriteMode(uint16_t ioBase, uint16_t mode, ModeWrite width) {
  uint16_t port = uint16_t(ioBase + kModePort);
  if (width == ModeWrite::kWord) {
    pc::ports::OutWord(port, mode);
  } else {
    pc::ports::OutByte(port, uint8_t(mode));
  }
}

}  // namespace

uint16_t WriteDisplayRegister(uint16_t ioBase, uint16_t mode, ModeWrite width, uint8_t index,
                              uint16_t value) {
  uint16_t data = uint16_t(ioBase + kDisplayDataPort);
  WriteMode(ioBase, uint16_t(mode & ~kModeDataPhase), width);
  pc::ports::OutByte(data, index);
  // Bit 7 is cleared first so that none is left over from `mode`: value 0x1A5 sets it and sends
  // 0xA5.
  uint16_t dataPhase = uint16_t((mode & ~kModeDataBit8) | kModeDataPhase);
  if (value & 0x100) dataPhase |= kModeDataBit8;
  WriteMode(ioBase, dataPhase, width);
  pc::ports::OutByte(data, uint8_t(value));
  return dataPhase;
}

}  // namespace korv::plyxa
