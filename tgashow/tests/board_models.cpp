/*
 * Stands in for the bus: port and memory accesses are passed to the board models, and port traffic
 * is logged for the tests. Reads take the first board that answers and fall back to 0xFF, while
 * writes are offered to every board. Reset must run before a test uses the bus, since it installs
 * this object as the backend.
 */
#include "tgashow/tests/board_models.h"

namespace tgashow_test {

BoardModels& Boards() {
  static BoardModels boards;
  return boards;
}

void BoardModels::Reset() {
  // Boards go before the states they were built on.
  boards_.clear();
  states_.clear();
  writes.clear();
  reads.clear();
  strayMemoryWrites = 0;
  readScript = nullptr;
  pc::ports::UseBackend(*this);
}

pc::boards::PlyxaBoard& BoardModels::Add(uint16_t ioBase, uint16_t segment, int depth, bool m8) {
  // Held by pointer, so references to a state stay valid when the vector grows.
  states_.push_back(std::make_unique<pc::boards::PlyxaState>());
  pc::boards::InitPlyxaState(*states_.back(), ioBase, segment, depth, m8);
  boards_.push_back(std::make_unique<pc::boards::PlyxaBoard>(*states_.back()));
  return *boards_.back();
}

uint8_t BoardModels::InByte(uint16_t port) {
  reads.push_back(port);
  if (readScript) {
    // A script that returns no value lets the boards answer.
    if (std::optional<uint8_t> value = readScript(port)) return *value;
  }
  uint8_t value = 0xFF;
  for (auto& board : boards_) {
    if (board->ReadPort(port, value)) return value;
  }
  return 0xFF;
}

void BoardModels::OutByte(uint16_t port, uint8_t value) {
  writes.push_back({port, value});
  for (auto& board : boards_) board->WritePort(port, value);
}

uint16_t BoardModels::InWord(uint16_t port) {
  uint8_t low = InByte(port);
  return uint16_t(low | (InByte(uint16_t(port + 1)) << 8));
}

void BoardModels::OutWord(uint16_t port, uint16_t value) {
  OutByte(port, uint8_t(value));
  OutByte(uint16_t(port + 1), uint8_t(value >> 8));
}

uint8_t BoardModels::ReadMemoryByte(uint32_t linear) {
  uint8_t value = 0xFF;
  for (auto& board : boards_) {
    if (board->ReadMemory(linear, value)) return value;
  }
  return 0xFF;
}

void BoardModels::WriteMemoryByte(uint32_t linear, uint8_t value) {
  bool taken = false;
  // The |= does not short-circuit, so later boards still see the write after one has taken it.
  for (auto& board : boards_) taken |= board->WriteMemory(linear, value);
  // Counted per byte: a word that no board takes adds two.
  strayMemoryWrites += !taken;
}

uint16_t BoardModels::ReadMemoryWord(uint32_t linear) {
  return uint16_t(ReadMemoryByte(linear) | (ReadMemoryByte(linear + 1) << 8));
}

void BoardModels::WriteMemoryWord(uint32_t linear, uint16_t value) {
  WriteMemoryByte(linear, uint8_t(value));
  WriteMemoryByte(linear + 1, uint8_t(value >> 8));
}

int BoardModels::WritesTo(uint16_t port) const {
  int count = 0;
  for (const PortWrite& write : writes) count += write.port == port;
  return count;
}

}  // namespace tgashow_test
