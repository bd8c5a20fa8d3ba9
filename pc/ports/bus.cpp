// The bus front: opens the backend PC_PORTS names on the first access,
// routes every access to it and writes the PC_TRACE lines.
#include "pc/ports/bus.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "pc/boards/board_file.h"
#include "pc/dos/dos.h"
#include "pc/ports/backend.h"
#include "pc/ports/trace.h"

namespace pc::ports {
namespace {

struct Bus {
  Family family = Family::kPlyxaPlus;
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Trace> trace;
  bool closeOnTerminate = false;  // the Terminate hook is in place
};

Bus& TheBus() {
  static Bus bus;
  return bus;
}

[[noreturn]] void Refuse(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message.c_str());
  dos::Terminate(kMachineFailureExit);
}

Backend& Open() {
  Bus& bus = TheBus();
  if (bus.backend) return *bus.backend;
  std::string error;
  std::optional<std::string> trace_path = dos::GetEnv("PC_TRACE");
  if (trace_path && !trace_path->empty() && !bus.trace &&
      Trace::Open(*trace_path, bus.trace, error) != 0) {
    Refuse(error);
  }
  std::string ports = dos::GetEnv("PC_PORTS").value_or("");
  int status;
  if (ports.empty() || ports == "sim") {
    status = OpenSimulatedMachine(bus.family == Family::kPlyxa ? "plyxa" : "plyxa-plus",
                                  bus.backend, error);
  } else if (ports == "hardware") {
    status = OpenHardware(bus.backend, error);
  } else {
    status = -1;
    error = "PC_PORTS=" + ports + ": unknown; use sim or hardware";
  }
  if (status != 0) {
    bus.trace.reset();
    Refuse(error);
  }
  if (!bus.closeOnTerminate) {
    bus.closeOnTerminate = true;
    dos::AtTerminate([](int) { Close(); });
  }
  return *bus.backend;
}

// A board file lost under the program (board_file.h) stops it after the
// access that found out, before the program sees what it read.
void StopWhenStateLost() {
  std::string error;
  if (boards::BoardFileLost(error)) Refuse(error);
}

uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (uint32_t(segment) << 4) + offset;
}

}  // namespace

void UseFamily(Family family) {
  TheBus().family = family;
}

uint8_t InByte(uint16_t port) {
  uint8_t value = Open().InByte(port);
  StopWhenStateLost();
  if (Trace* trace = TheBus().trace.get()) trace->Port(false, port, false, value);
  return value;
}

void OutByte(uint16_t port, uint8_t value) {
  Open().OutByte(port, value);
  StopWhenStateLost();
  if (Trace* trace = TheBus().trace.get()) trace->Port(true, port, false, value);
}

uint16_t InWord(uint16_t port) {
  uint16_t value = Open().InWord(port);
  StopWhenStateLost();
  if (Trace* trace = TheBus().trace.get()) trace->Port(false, port, true, value);
  return value;
}

void OutWord(uint16_t port, uint16_t value) {
  Open().OutWord(port, value);
  StopWhenStateLost();
  if (Trace* trace = TheBus().trace.get()) trace->Port(true, port, true, value);
}

uint8_t ReadMemoryByte(uint16_t segment, uint16_t offset) {
  uint8_t value = Open().ReadMemoryByte(Linear(segment, offset));
  StopWhenStateLost();
  if (Trace* trace = TheBus().trace.get()) trace->Memory(false, segment, offset, false, value);
  return value;
}

void WriteMemoryByte(uint16_t segment, uint16_t offset, uint8_t value) {
  Open().WriteMemoryByte(Linear(segment, offset), value);
  StopWhenStateLost();
  if (Trace* trace = TheBus().trace.get()) trace->Memory(true, segment, offset, false, value);
}

uint16_t ReadMemoryWord(uint16_t segment, uint16_t offset) {
  uint16_t value = Open().ReadMemoryWord(Linear(segment, offset));
  StopWhenStateLost();
  if (Trace* trace = TheBus().trace.get()) trace->Memory(false, segment, offset, true, value);
  return value;
}

void WriteMemoryWord(uint16_t segment, uint16_t offset, uint16_t value) {
  Open().WriteMemoryWord(Linear(segment, offset), value);
  StopWhenStateLost();
  if (Trace* trace = TheBus().trace.get()) trace->Memory(true, segment, offset, true, value);
}

// A Linux process cannot hold interrupts off, and none of the simulated
// boards has anything to interrupt; the sequences run unbroken either way.
void DisableInterrupts() {}
void EnableInterrupts() {}

void Close() {
  Bus& bus = TheBus();
  // A board file removed or replaced meanwhile held the state of this run:
  // the program does not end as if it had been kept (a file lost at an
  // access has been reported there).
  std::string lost;
  const bool stateLost =
      bus.backend && !boards::BoardFileLost(lost) && bus.backend->CheckState(lost) != 0;
  bus.backend.reset();
  std::string error;
  if (bus.trace && bus.trace->Close(error) != 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    dos::OutputFailed();
  }
  bus.trace.reset();
  bus.closeOnTerminate = false;
  if (stateLost) Refuse(lost);
}

void Release() {
  TheBus().backend.reset();
}

}  // namespace pc::ports
