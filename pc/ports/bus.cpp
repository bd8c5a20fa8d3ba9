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
  Backend* backend = nullptr;       // where accesses go: `opened`, or one lent by UseBackend
  std::unique_ptr<Backend> opened;  // the backend PC_PORTS named
  std::unique_ptr<Trace> trace;
  bool closeWired = false;        // WireBusClose was called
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

korv::Expected<std::unique_ptr<Backend>> OpenNamedBackend(Family family) {
  std::string ports = dos::GetEnv("PC_PORTS").value_or("");
  if (ports.empty() || ports == "sim") {
    return OpenSimulatedMachine(family == Family::kPlyxa ? "plyxa" : "plyxa-plus");
  }
  if (ports == "hardware") return OpenHardware();
  return korv::Error{"PC_PORTS=" + ports + ": unknown; use sim or hardware"};
}

Backend& Open() {
  Bus& bus = TheBus();
  if (bus.backend) return *bus.backend;
  std::optional<std::string> tracePath = dos::GetEnv("PC_TRACE");
  if (tracePath && !tracePath->empty() && !bus.trace) {
    korv::Expected<std::unique_ptr<Trace>> trace = Trace::Open(*tracePath);
    if (!trace) Refuse(trace.GetError().text);
    bus.trace = *std::move(trace);
  }
  korv::Expected<std::unique_ptr<Backend>> opened = OpenNamedBackend(bus.family);
  if (!opened) {
    bus.trace.reset();
    Refuse(opened.GetError().text);
  }
  bus.opened = *std::move(opened);
  if (bus.closeWired && !bus.closeOnTerminate) {
    bus.closeOnTerminate = true;
    dos::AtTerminate([](int) { Close(); });
  }
  bus.backend = bus.opened.get();
  return *bus.backend;
}

// A board file lost under the program (board_file.h) stops it after the
// access that found out, before the program sees what it read.
void StopWhenStateLost() {
  if (korv::Status kept = boards::CheckNoBoardFileLost(); !kept) Refuse(kept.GetError().text);
}

uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (uint32_t(segment) << 4) + offset;
}

}  // namespace

void WireBusClose() {
  TheBus().closeWired = true;
}

void UseFamily(Family family) {
  TheBus().family = family;
}

void UseBackend(Backend& backend) {
  Bus& bus = TheBus();
  bus.opened.reset();
  bus.backend = &backend;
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
  korv::Status kept;
  if (bus.backend != nullptr && boards::CheckNoBoardFileLost()) kept = bus.backend->CheckState();
  bus.backend = nullptr;
  bus.opened.reset();
  if (bus.trace) {
    if (korv::Status closed = bus.trace->Close(); !closed) {
      std::fprintf(stderr, "%s\n", closed.GetError().text.c_str());
      dos::OutputFailed();
    }
  }
  bus.trace.reset();
  bus.closeOnTerminate = false;
  if (!kept) Refuse(kept.GetError().text);
}

void Release() {
  Bus& bus = TheBus();
  bus.backend = nullptr;
  bus.opened.reset();
}

}  // namespace pc::ports
