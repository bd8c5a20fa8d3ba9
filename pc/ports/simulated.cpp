// The simulated machine: every access goes to each board of the machine
// file; a port or address no board decodes reads 0xFF. When two boards
// answer the same read, the bus sees the AND of what they drive.
#include <optional>

#include "pc/boards/machine.h"
#include "pc/dos/dos.h"
#include "pc/ports/backend.h"

namespace pc::ports {
namespace {

class SimulatedMachine : public Backend {
 public:
  explicit SimulatedMachine(std::unique_ptr<boards::Machine> machine)
      : machine_(std::move(machine)) {}

  uint8_t InByte(uint16_t port) override {
    uint8_t bus = 0xFF;
    ForEachBoard([&](boards::Board& board) {
      uint8_t value;
      if (board.ReadPort(port, value)) bus &= value;
    });
    return bus;
  }
  void OutByte(uint16_t port, uint8_t value) override {
    ForEachBoard([&](boards::Board& board) { board.WritePort(port, value); });
  }
  uint16_t InWord(uint16_t port) override {
    uint16_t bus = 0xFFFF;
    ForEachBoard([&](boards::Board& board) {
      uint16_t value;
      if (board.ReadPortWord(port, value)) bus &= value;
    });
    return bus;
  }
  void OutWord(uint16_t port, uint16_t value) override {
    ForEachBoard([&](boards::Board& board) { board.WritePortWord(port, value); });
  }
  uint8_t ReadMemoryByte(uint32_t linear) override {
    uint8_t bus = 0xFF;
    ForEachBoard([&](boards::Board& board) {
      uint8_t value;
      if (board.ReadMemory(linear, value)) bus &= value;
    });
    return bus;
  }
  void WriteMemoryByte(uint32_t linear, uint8_t value) override {
    ForEachBoard([&](boards::Board& board) { board.WriteMemory(linear, value); });
  }
  uint16_t ReadMemoryWord(uint32_t linear) override {
    uint16_t bus = 0xFFFF;
    ForEachBoard([&](boards::Board& board) {
      uint16_t value;
      if (board.ReadMemoryWord(linear, value)) bus &= value;
    });
    return bus;
  }
  void WriteMemoryWord(uint32_t linear, uint16_t value) override {
    ForEachBoard([&](boards::Board& board) { board.WriteMemoryWord(linear, value); });
  }

 private:
  void ForEachBoard(const auto& access) {
    for (size_t i = 0; i < machine_->BoardCount(); ++i) access(machine_->BoardAt(i));
  }

  std::unique_ptr<boards::Machine> machine_;
};

}  // namespace

int OpenSimulatedMachine(const std::string& family, std::unique_ptr<Backend>& backend,
                         std::string& error) {
  std::optional<std::string> named = dos::GetEnv("PC_MACHINE");
  std::string path;
  auto missing = boards::Machine::Missing::kRefuse;
  if (named && !named->empty()) {
    path = *named;
  } else {
    if (boards::DefaultMachinePath(family, path, error) != 0) return -1;
    missing = boards::Machine::Missing::kCreateDefault;
  }
  std::unique_ptr<boards::Machine> machine;
  if (boards::Machine::Open(path, missing, family, machine, error) != 0) return -1;
  backend = std::make_unique<SimulatedMachine>(std::move(machine));
  return 0;
}

}  // namespace pc::ports
