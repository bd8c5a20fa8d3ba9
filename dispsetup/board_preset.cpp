#include "dispsetup/board_preset.h"

#include <chrono>
#include <cstdio>

#include "common/plyxa_ports.h"
#include "dispsetup/dispsetup.h"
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

// One wait for the counter at an I/O base, with its time limit.
class CounterWait {
 public:
  explicit CounterWait(uint16_t ioBase)
      : counterPort_(uint16_t(ioBase + plyxa::kRasterCounterPort)),
        ioBase_(ioBase),
        deadline_(std::chrono::steady_clock::now() + kCounterWaitLimit) {}

  // The counter's value once two successive reads agree.
  uint8_t Agreed() const {
    uint8_t previous = pc::ports::InByte(counterPort_);
    for (;;) {
      uint8_t value = pc::ports::InByte(counterPort_);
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
                  ioBase_);
    pc::dos::ConsoleWriteLine(message);
    pc::dos::Terminate(kExitNoRasterCounter);
  }

  uint16_t counterPort_;
  uint16_t ioBase_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

void WaitCounterZero(uint16_t ioBase) {
  CounterWait(ioBase).UntilZero();
}

void WriteDisplayTable(uint16_t ioBase, std::span<const DisplayPair> pairs, uint8_t modeByte) {
  CounterWait(ioBase).UntilNonZero();
  CounterWait(ioBase).UntilZero();
  for (const DisplayPair& pair : pairs) {
    plyxa::WriteDisplayRegister(ioBase, modeByte, plyxa::ModeWrite::kLowByte, pair.index,
                                pair.value);
  }
}

void WriteModeRegister(uint16_t ioBase, uint16_t mode) {
  pc::ports::OutByte(uint16_t(ioBase + plyxa::kModePort), uint8_t(mode));
  pc::ports::OutByte(uint16_t(ioBase + plyxa::kModeHighPort), uint8_t(mode >> 8));
}

void PresetBoard(uint16_t ioBase) {
  auto port = [ioBase](uint16_t offset) { return uint16_t(ioBase + offset); };
  WriteDisplayTable(ioBase, kDisplayPreset, kPresetMode);
  WaitCounterZero(ioBase);
  WriteModeRegister(ioBase, kModeForDisplayProgram);
  WaitCounterZero(ioBase);
  pc::ports::OutByte(port(plyxa::kVerticalPanPort), kVerticalPan);
  (void)pc::ports::InByte(port(plyxa::kBankPort));  // overscan on
  WaitCounterZero(ioBase);
  pc::ports::OutByte(port(plyxa::kControlPort), 0);
  WaitCounterZero(ioBase);
  for (uint16_t i = 0; i < 4; ++i) pc::ports::OutByte(port(plyxa::kBorderPort + i), 0);
  WaitCounterZero(ioBase);
  WriteModeRegister(ioBase, kModeWithoutProgram);
}

}  // namespace dispsetup
