#include "dispsetup/board_preset.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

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

  korv::Status UntilZero() const { return Until(true); }
  korv::Status UntilNonZero() const { return Until(false); }

 private:
  // Returns once two successive reads agree on a value that is 0 (`zero`)
  // or is not.
  korv::Status Until(bool zero) const {
    for (;;) {
      std::optional<uint8_t> value = Agreed();
      if (!value) return TimedOut();
      if ((*value == 0) == zero) return {};
      if (Late()) return TimedOut();
    }
  }
  // The counter's value once two successive reads agree; none when the time
  // runs out first.
  std::optional<uint8_t> Agreed() const {
    uint8_t previous = pc::ports::InByte(counterPort_);
    for (;;) {
      uint8_t value = pc::ports::InByte(counterPort_);
      if (value == previous) return value;
      previous = value;
      if (Late()) return std::nullopt;
    }
  }
  bool Late() const { return std::chrono::steady_clock::now() >= deadline_; }
  korv::Error TimedOut() const {
    char message[120];
    std::snprintf(message, sizeof message,
                  "No raster counter at I/O base 0x%03X (no board there, or PLYXA names another "
                  "base), system halted",
                  ioBase_);
    return korv::Error{message, kExitNoRasterCounter};
  }

  uint16_t counterPort_;
  uint16_t ioBase_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace

korv::Status WaitCounterZero(uint16_t ioBase) {
  return CounterWait(ioBase).UntilZero();
}

korv::Status WriteDisplayTable(uint16_t ioBase, std::span<const DisplayPair> pairs,
                               uint8_t modeByte) {
  if (korv::Status waited = CounterWait(ioBase).UntilNonZero(); !waited) return waited;
  if (korv::Status waited = CounterWait(ioBase).UntilZero(); !waited) return waited;
  for (const DisplayPair& pair : pairs) {
    plyxa::WriteDisplayRegister(ioBase, modeByte, plyxa::ModeWrite::kLowByte, pair.index,
                                pair.value);
  }
  return {};
}

void WriteModeRegister(uint16_t ioBase, uint16_t mode) {
  pc::ports::OutByte(uint16_t(ioBase + plyxa::kModePort), uint8_t(mode));
  pc::ports::OutByte(uint16_t(ioBase + plyxa::kModeHighPort), uint8_t(mode >> 8));
}

korv::Status PresetBoard(uint16_t ioBase) {
  if (korv::Status written = WriteDisplayTable(ioBase, kDisplayPreset, kPresetMode); !written) {
    return written;
  }
  auto port = [ioBase](uint16_t offset) { return uint16_t(ioBase + offset); };
  // The writes that follow the table, each after its own wait.
  const std::function<void()> writes[] = {
      [&] { WriteModeRegister(ioBase, kModeForDisplayProgram); },
      [&] {
        pc::ports::OutByte(port(plyxa::kVerticalPanPort), kVerticalPan);
        (void)pc::ports::InByte(port(plyxa::kBankPort));  // overscan on
      },
      [&] { pc::ports::OutByte(port(plyxa::kControlPort), 0); },
      [&] {
        for (uint16_t i = 0; i < 4; ++i) pc::ports::OutByte(port(plyxa::kBorderPort + i), 0);
      },
      [&] { WriteModeRegister(ioBase, kModeWithoutProgram); },
  };
  for (const std::function<void()>& write : writes) {
    if (korv::Status waited = WaitCounterZero(ioBase); !waited) return waited;
    write();
  }
  return {};
}

}  // namespace dispsetup
