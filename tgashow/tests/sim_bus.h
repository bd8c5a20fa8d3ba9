// A bus for in-process tests: the pc::ports functions over PLYXA board
// models held in memory, with a log of port writes and an optional script
// for port reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pc/boards/plyxa.h"

namespace tgashow_test {

struct PortWrite {
  uint16_t port;
  uint16_t value;
};

class SimBus {
 public:
  // Drops every board, the log and the script.
  void Clear();
  pc::boards::PlyxaBoard& Add(uint16_t ioBase, uint16_t segment, int depth, bool m8 = false);
  pc::boards::PlyxaState& State(size_t board) { return *states_[board]; }

  uint8_t InByte(uint16_t port);
  void OutByte(uint16_t port, uint8_t value);
  uint8_t ReadMemory(uint32_t linear);
  void WriteMemory(uint32_t linear, uint8_t value);

  // Writes of a port since the last Clear.
  int WritesTo(uint16_t port) const;
  std::vector<PortWrite> writes;
  std::vector<uint16_t> reads;  // ports read, in order
  int strayMemoryWrites = 0;    // writes no board's window took
  // When set and returning a value, it answers a port read instead of the boards.
  std::function<std::optional<uint8_t>(uint16_t port)> readScript;

 private:
  std::vector<std::unique_ptr<pc::boards::PlyxaState>> states_;
  std::vector<std::unique_ptr<pc::boards::PlyxaBoard>> boards_;
};

SimBus& Bus();

}  // namespace tgashow_test
