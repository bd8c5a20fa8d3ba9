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
    return ReadBus<uint8_t>(
        [&](boards::Board& board, uint8_t& value) { return board.ReadPort(port, value); });
  }
  void OutByte(uint16_t port, uint8_t value) override {
    ForEachBoard([&](boards::Board& board) { board.WritePort(port, value); });
  }
  uint16_t InWord(uint16_t port) override {
    return ReadBus<uint16_t>(
        [&](boards::Board& board, uint16_t& value) { return board.ReadPortWord(port, value); });
  }
  void OutWord(uint16_t port, uint16_t value) override {
    ForEachBoard([&](boards::Board& board) { board.WritePortWord(port, value); });
  }
  uint8_t ReadMemoryByte(uint32_t linear) override {
    return ReadBus<uint8_t>(
        [&](boards::Board& board, uint8_t& value) { return board.ReadMemory(linear, value); });
  }
  void WriteMemoryByte(uint32_t linear, uint8_t value) override {
    ForEachBoard([&](boards::Board& board) { board.WriteMemory(linear, value); });
  }
  uint16_t ReadMemoryWord(uint32_t linear) override {
    return ReadBus<uint16_t>(
        [&](boards::Board& board, uint16_t& value) { return board.ReadMemoryWord(linear, value); });
  }
  void WriteMemoryWord(uint32_t linear, uint16_t value) override {
    ForEachBoard([&](boards::Board& board) { board.WriteMemoryWord(linear, value); });
  }
  korv::Status CheckState() override { return machine_->CheckBoardFiles(); }

 private:
  // Every board that decodes the access drives the bus; undriven lines stay
  // high, so nothing there reads all ones and two boards give the AND.
  template <typename T>
  T ReadBus(const auto& read) {
    T bus = T(~T(0));
    ForEachBoard([&](boards::Board& board) {
      T value;
      if (read(board, value)) bus &= value;
    });
    return bus;
  }
  void ForEachBoard(const auto& access) {
    for (size_t i = 0; i < machine_->BoardCount(); ++i) access(machine_->BoardAt(i));
  }

  std::unique_ptr<boards::Machine> machine_;
};

}  // namespace

korv::Expected<std::unique_ptr<Backend>> OpenSimulatedMachine(const std::string& family) {
  std::optional<std::string> named = dos::GetEnv("PC_MACHINE");
  std::string path;
  auto missing = boards::Machine::Missing::kRefuse;
  if (named && !named->empty()) {
    path = *named;
  } else {
    korv::Expected<std::string> defaultPath = boards::DefaultMachinePath(family);
    if (!defaultPath) return defaultPath.GetError();
    path = *defaultPath;
    missing = boards::Machine::Missing::kCreateDefault;
  }
  korv::Expected<std::unique_ptr<boards::Machine>> machine =
      boards::Machine::Open(path, missing, family);
  if (!machine) return machine.GetError();
  return std::unique_ptr<Backend>(std::make_unique<SimulatedMachine>(std::move(*machine)));
}

}  // namespace pc::ports
