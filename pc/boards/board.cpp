#include "pc/boards/board.h"

namespace pc::boards {

// A byte the board does not decode is left undriven and reads 0xFF; the
// word counts as the board's when either byte is.
bool Board::ReadPortWord(uint16_t port, uint16_t& value) {
  uint8_t low = 0xFF;
  uint8_t high = 0xFF;
  bool decoded = ReadPort(port, low);
  decoded = ReadPort(uint16_t(port + 1), high) || decoded;
  value = uint16_t(low | (high << 8));
  return decoded;
}

bool Board::WritePortWord(uint16_t port, uint16_t value) {
  bool decoded = WritePort(port, uint8_t(value));
  return WritePort(uint16_t(port + 1), uint8_t(value >> 8)) || decoded;
}

bool Board::ReadMemoryWord(uint32_t linear, uint16_t& value) {
  uint8_t low = 0xFF;
  uint8_t high = 0xFF;
  bool decoded = ReadMemory(linear, low);
  decoded = ReadMemory(linear + 1, high) || decoded;
  value = uint16_t(low | (high << 8));
  return decoded;
}

bool Board::WriteMemoryWord(uint32_t linear, uint16_t value) {
  bool decoded = WriteMemory(linear, uint8_t(value));
  return WriteMemory(linear + 1, uint8_t(value >> 8)) || decoded;
}

}  // namespace pc::boards
