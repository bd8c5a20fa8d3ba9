#include "dispsetup/board_preset.h"

#include <chrono>
#include <cstdio>

#include "common/plyxa_ports.h"
#include "dispsetup/dispsetup.h"
#include "dispsetup/plyxa_location.h"
#include "pc/dos/dos.h"
#include "pc/ports/bus.h"

namespace dispsetup {
namespace {

namespace plyxa = korv::plyxa;

// A running board brings its counter back to 0 every field, 50 or 60 times
// a second; a second without it means there is no counter at the I/O base.
constexpr auto kCounterWaitLimit = std::chrono::seconds(1);

constexpr uint8_t kPresetMode = 1;
constexpr uint16_t kModeWithoutProgram = 0x8000;
constexpr uint8_t kVerticalPan = 256 - 241;

uint16_t Port(uint16_t offset) {
  return uint16_t(plyxaLocation.ioBase + offset);
}

// One wait for the counter, with its time limit.
class CounterWait {
 public:
  CounterWait() : deadline_(std::chrono::steady_clock::now() + kCounterWaitLimit) {}

  // The counter's value once two successive reads agree.
  uint8_t Agreed() const {
    uint8_t previous = pc::ports::InByte(Port(plyxa::kRasterCounterPort));
    for (;;) {
      uint8_t value = pc::ports::InByte(Port(plyxa::kRasterCounterPort));
      if (value == previous) return value;
      previous = value;
      CheckTime();
    }
  }
  void UntilZero() const {
    while (Agreed() != 0) CheckTime();
  }
  void UntilNonZero() const {
    while (Agreed() == 0) CheckTime();
  }

 private:
  void CheckTime() const {
    if (std::chrono::steady_clock::now() < deadline_) return;
    char message[120];
    std::snprintf(message, sizeof message,
                  "No raster counter at I/O base 0x%03X (no board there, or PLYXA names another "
                  "base), system halted",
                  plyxaLocation.ioBase);
    pc::dos::ConsoleWriteLine(message);
    pc::dos::Terminate(kExitNoRasterCounter);
  }

  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

const DisplayPair kDisplayPreset[21] = {
    {0, 64},   {8, 64}, {1, 363},  {9, 64}, {2, 20}, {10, 20}, {3, 261},
    {11, 261}, {20, 0}, {4, 363},  {5, 17}, {6, 0},  {7, 511}, {12, 20},
    {13, 22},  {14, 0}, {15, 511}, {16, 0}, {17, 0}, {18, 0},  {19, 3},
};

void WaitCounterZero() {
  CounterWait().UntilZero();
}

void WriteDisplayTable(std::span<const DisplayPair> pairs, uint8_t modeByte) {
  CounterWait().UntilNonZero();
  CounterWait().UntilZero();
  for (const DisplayPair& pair : pairs) {
    plyxa::WriteDisplayRegister(plyxaLocation.ioBase, modeByte, plyxa::ModeWrite::kLowByte,
                                pair.index, pair.value);
  }
}

void WriteModeRegister(uint16_t mode) {
  pc::ports::OutByte(Port(plyxa::kModePort), uint8_t(mode));
  pc::ports::OutByte(Port(plyxa::kModeHighPort), uint8_t(mode >> 8));
}

void PresetBoard() {
  WriteDisplayTable(kDisplayPreset, kPresetMode);
  WaitCounterZero();
  WriteModeRegister(kModeForDisplayProgram);
  WaitCounterZero();
  pc::ports::OutByte(Port(plyxa::kVerticalPanPort), kVerticalPan);
  (void)pc::ports::InByte(Port(plyxa::kBankPort));  // overscan on
  WaitCounterZero();
  pc::ports::OutByte(Port(plyxa::kControlPort), 0);
  WaitCounterZero();
  for (uint16_t i = 0; i < 4; ++i) pc::ports::OutByte(Port(plyxa::kBorderPort + i), 0);
  WaitCounterZero();
  WriteModeRegister(kModeWithoutProgram);
}

}  // namespace dispsetup
