/*
 * Implements the pc::ports functions on top of one shared SimBus, so code under test talks to
 * board models in memory instead of hardware. Port and memory accesses are reduced to single bytes
 * and offered to the boards, and port accesses are logged first. The bus lives for the whole
 * process, so a test has to call Clear to be rid of boards and logs left by another.
 */
#include "tgashow/tests/sim_bus.h"

#include "pc/ports/bus.h"

namespace tgashow_test {

SimBus& Bus() {
  static SimBus bus;
  return bus;
}

// Boards are dropped before the states they were built on.
void SimBus::Clear() {
  boards_.clear();
  states_.clear();
  writes.clear();
  reads.clear();
  strayMemoryWrites = 0;
  readScript = nullptr;
}

// State and board are held by pointer, so the returned reference survives later Add calls and ends
// with Clear.
pc::boards::PlyxaBoard& SimBus::Add(uint16_t ioBase, uint16_t segment, int depth, bool m8) {
  states_.push_back(std::make_unique<pc::boards::PlyxaState>());
  pc::boards::InitPlyxaState(*states_.back(), ioBase, segment, depth, m8);
  boards_.push_back(std::make_unique<pc::boards::PlyxaBoard>(*states_.back()));
  return *boards_.back();
}

// The script is asked first, then the boards in the order they were added; the first to claim the
// port answers. An unclaimed port reads 0xFF.
uint8_t SimBus::InByte(uint16_t port) {
  reads.push_back(port);
  if (readScript) {
    if (std::optional<uint8_t> value = readScript(port)) return *value;
  }
  uint8_t value = 0xFF;
  for (auto& board : boards_) {
    if (board->ReadPort(port, value)) return value;
  }
  return 0xFF;
}

void SimBus::OutByte(uint16_t port, uint8_t value) {
  writes.push_back({port, value});
  for (auto& board : boards_) board->WritePort(port, value);
}

uint8_t SimBus::ReadMemory(uint32_t linear) {
  uint8_t value = 0xFF;
  for (auto& board : boards_) {
    if (board->ReadMemory(linear, value)) return value;
  }
  return 0xFF;
}

void SimBus::WriteMemory(uint32_t linear, uint8_t value) {
  bool taken = false;
  // The |= does not stop at the first taker, so boards that share a window all receive the byte.
  for (auto& board : boards_) taken |= board->WriteMemory(linear, value);
  strayMemoryWrites += !taken;
}

int SimBus::WritesTo(uint16_t port) const {
  int count = 0;
  for (const PortWrite& write : writes) count += write.port == port;
  return count;
}

}  // namespace tgashow_test

// The bus the tested code is linked against.
namespace pc::ports {

using tgashow_test::Bus;

void UseFamily(Family) {}
uint8_t InByte(uint16_t port) {
  return Bus().InByte(port);
}
void OutByte(uint16_t port, uint8_t value) {
  Bus().OutByte(port, value);
}
// A word is two byte reads, low port first, and so makes two log entries.
uint16_t InWord(uint16_t port) {
  uint8_t low = Bus().InByte(port);
  return uint16_t(low | (Bus().InByte(uint16_t(port + 1)) << 8));
}
void OutWord(uint16_t port, uint16_t value) {
  Bus().OutByte(port, uint8_t(value));
  Bus().OutByte(uint16_t(port + 1), uint8_t(value >> 8));
}
uint8_t ReadMemoryByte(uint16_t segment, uint16_t offset) {
  return Bus().ReadMemory(segment * 16u + offset);
}
void WriteMemoryByte(uint16_t segment, uint16_t offset, uint8_t value) {
  Bus().WriteMemory(segment * 16u + offset, value);
}
// The second offset wraps within the segment: the high byte of a word at 0xFFFF comes from offset
// 0.
uint16_t ReadMemoryWord(uint16_t segment, uint16_t offset) {
  return uint16_t(ReadMemoryByte(segment, offset) |
                  (ReadMemoryByte(segment, uint16_t(offset + 1)) << 8));
}
void WriteMemoryWord(uint16_t segment, uint16_t offset, uint16_t value) {
  WriteMemoryByte(segment, offset, uint8_t(value));
  WriteMemoryByte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}
void DisableInterrupts() {}
void EnableInterrupts() {}
void Close() {}

}  // namespace pc::ports
