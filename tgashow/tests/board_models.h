// PLYXA board models held in memory, put on the bus as its backend for
// in-process tests, with a log of port accesses and an optional script for
// port reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pc/boards/plyxa.h"
#include "pc/ports/backend.h"

namespace tgashow_test {

struct PortWrite {
  uint16_t port;
  uint16_t value;
};

// A word access is logged and served as two byte accesses, low byte first,
// the way the older board's model takes it.
class BoardModels : public pc::ports::Backend {
 public:
  // Drops every board, the log and the script, and routes the bus here.
  void Reset();
  pc::boards::PlyxaBoard& Add(uint16_t ioBase, uint16_t segment, int depth, bool m8 = false);
  pc::boards::PlyxaState& State(size_t board) { return *states_[board]; }

  uint8_t InByte(uint16_t port) override;
  void OutByte(uint16_t port, uint8_t value) override;
  uint16_t InWord(uint16_t port) override;
  void OutWord(uint16_t port, uint16_t value) override;
  uint8_t ReadMemoryByte(uint32_t linear) override;
  void WriteMemoryByte(uint32_t linear, uint8_t value) override;
  uint16_t ReadMemoryWord(uint32_t linear) override;
  void WriteMemoryWord(uint32_t linear, uint16_t value) override;
  korv::Status CheckState() override { return {}; }  // held in memory: nothing to lose

  // Writes of a port since the last Reset.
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

// The one set of models the tests share.
BoardModels& Boards();

}  // namespace tgashow_test
