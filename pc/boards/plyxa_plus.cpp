/*
 * Simulates a display board whose ports reach its registers both directly and through an index.
 * Slot turns a port into one of sixteen slots; ReadPort and WritePort act on the slot, and
 * register writes go through WriteRegisterLow, apart from high bytes, which are stored directly.
 * That method also passes changes of the bus register to the two-wire bus, which carries the
 * EEPROM, two DACs and a PLL. Reads are not a mirror of writes: many slots return another slot's
 * value or a fixed status, and two of them change the scan mode.
 */
#include "pc/boards/plyxa_plus.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pc::boards {
namespace {

// Direct port slots, in the order the state keeps them.
enum DirectSlot {
  kBorder0 = 0,  // to kBorder0 + 3
  kMixerControl = 4,
  kIndexOrData = 5,
  kHueSaturation = 6,
  kOldVSTRT = 7,
  kMask0 = 8,
  kMask1 = 9,
  kLowBank = 10,
  kHighBank = 11,
  kControl = 12,
  kTapByte = 13,
  kDataLow = 14,
  kDataHigh = 15,
};

// Registers the board reaches through the bus or that its direct ports mirror.
constexpr uint8_t kRegisterEnable = 0x90;
constexpr uint8_t kRegisterBus = 0x91;
constexpr uint8_t kRegisterDacCommand = 0xDE;
constexpr uint8_t kRegisterBorder0 = 0xE0;
constexpr uint8_t kRegisterMixerControl = 0xE4;
constexpr uint8_t kRegisterHueSaturation = 0xE6;

// Status ports: the field and line bits of +0x000 and the interrupt and CTL
// bits of +0x002 stay 0 (the simulated raster never runs); undriven bits read 1.
constexpr uint8_t kFieldStatus = 0xFC;
constexpr uint8_t kInterruptStatus = 0xF0;
constexpr uint8_t kBankBits = 0x3F;

// Ports of the board, as slots; -1 for a port it does not decode.
int Slot(uint16_t ioBase, uint16_t port) {
  // Only offset bits 0, 1, 10 and 11 may be set, giving four groups of four ports. With base
  // 0x220, port 0xA22 has offset 0x802 and becomes slot 2 * 4 + 2 = 10; offset 4 is refused.
  uint16_t offset = uint16_t(port - ioBase);
  if ((offset & ~0x0C03) != 0) return -1;
  return (offset >> 10) * 4 + (offset & 3);
}

// A JSON array; entries whose bit in `present` is clear are null.
std::string NumberArray(const auto* values, int count, uint32_t present = 0xFFFFFFFF) {
  // `present` has 32 bits, so `count` must not exceed 32. Values 5 and 7 with `present` 1 give
  // [5,null].
  std::string json = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) json += ',';
    json += (present >> i) & 1 ? std::to_string(values[i]) : "null";
  }
  return json + ']';
}

}  // namespace

// Returns the width in bytes, or 0 for an index with no register, such as 0x17, which lies between
// two ranges. The read and write paths rely on that 0 to ignore such an index.
int PlyxaPlusRegisterWidth(uint8_t index) {
  struct Range {
    uint8_t first, last;
    int width;
  };
  static constexpr Range kRanges[] = {
      {0x00, 0x13, 2}, {0x14, 0x14, 1}, {0x15, 0x16, 2},  // old sync
      {0x20, 0x20, 2}, {0x21, 0x21, 1}, {0x22, 0x23, 2},  // genlock
      {0x40, 0x53, 2},                                    // new sync
      {0x80, 0x83, 2}, {0x84, 0x85, 1},                   // video control
      {0x90, 0x92, 1}, {0x98, 0x98, 1},                   // memory control, bus
      {0xA0, 0xA0, 2}, {0xA1, 0xA1, 1}, {0xB0, 0xB0, 2}, {0xC0, 0xC0, 1},
      {0xD0, 0xD3, 1}, {0xD8, 0xDF, 1}, {0xE0, 0xEF, 1},  // mixer, RAMDAC
  };
  for (const Range& range : kRanges) {
    if (index >= range.first && index <= range.last) return range.width;
  }
  return 0;
}

void InitPlyxaPlusState(PlyxaPlusState& state, uint16_t ioBase, uint16_t segment,
                        const std::vector<uint8_t>& eeprom) {
  // Everything is cleared before `eeprom` is read, so the argument must not be a view of this
  // state's own memory; Reset passes a copy.
  std::memset(&state, 0, sizeof state);
  state.ioBase = ioBase;
  state.segment = segment;
  if (eeprom.empty()) {
    auto factory = FactoryEeprom();
    std::memcpy(state.eeprom.memory, factory.data(), factory.size());
  } else {
    // An image shorter than the memory leaves the rest at 0xFF, and a longer one is cut off. An
    // empty image selects the factory contents instead.
    std::memset(state.eeprom.memory, 0xFF, sizeof state.eeprom.memory);
    std::memcpy(state.eeprom.memory, eeprom.data(),
                std::min(eeprom.size(), sizeof state.eeprom.memory));
  }
  ResetEepromBus(state.eeprom);
  for (OctalDacState& dac : state.dacs) ResetOctalDac(dac);
}

bool PlyxaPlusStateValid(const PlyxaPlusState& state) {
  return state.scan <= kScanOver && EepromStateValid(state.eeprom) &&
         OctalDacStateValid(state.dacs[0]) && OctalDacStateValid(state.dacs[1]) &&
         SubcarrierPllStateValid(state.pll);
}

PlyxaPlusBoard::PlyxaPlusBoard(PlyxaPlusState& state)
    : state_(state),
      eeprom_(state.eeprom),
      dac48_(state.dacs[0], kDacAddresses[0]),
      dac4c_(state.dacs[1], kDacAddresses[1]),
      pll_(state.pll),
      bus_({&eeprom_, &dac48_, &dac4c_, &pll_}) {}

bool PlyxaPlusBoard::IndirectEnabled() const {
  return (state_.registers[kRegisterEnable] & kRegisterINAE) != 0;
}

uint8_t PlyxaPlusBoard::ReadRegisterLow(uint8_t index) const {
  if (PlyxaPlusRegisterWidth(index) == 0) return 0xFF;
  uint8_t value = uint8_t(state_.registers[index]);
  if (index == kRegisterBus) {
    // The data bit reads the line itself: low when any device pulls it low.
    bool line = bus_.DataLine((value & kBusData) != 0);
    value = uint8_t((value & ~kBusData) | (line ? kBusData : 0));
  }
  return value;
}

void PlyxaPlusBoard::WriteRegisterLow(uint8_t index, uint8_t value) {
  if (PlyxaPlusRegisterWidth(index) == 0) return;
  // The old byte must be taken before the store, because both the bus and the PLL latch respond to
  // a change of level and need the value before and after.
  uint8_t old = uint8_t(state_.registers[index]);
  state_.registers[index] = uint16_t((state_.registers[index] & 0xFF00) | value);
  if (index == kRegisterBus) {
    bus_.Drive(old & kBusClock, old & kBusData, value & kBusClock, value & kBusData);
  } else if (index == kRegisterDacCommand && (old & kPllLoadEnable) && !(value & kPllLoadEnable)) {
    pll_.Latch();
  }
}

bool PlyxaPlusBoard::ReadPort(uint16_t port, uint8_t& value) {
  int slot = Slot(state_.ioBase, port);
  if (slot < 0) return false;
  const uint8_t* direct = state_.direct;
  uint8_t index = state_.index;
  switch (slot) {
    case kBorder0:
      value = kFieldStatus;
      break;
    case kBorder0 + 2:
      value = kInterruptStatus;
      break;
    case kBorder0 + 3:
      value = direct[kMask0];
      break;
    case kMixerControl:
      // Reads back the low bank, not the mixer control byte written at this port. The two top bits
      // read 1, so bank 5 gives 0xC5.
      value = uint8_t(~kBankBits | (direct[kLowBank] & kBankBits));
      break;
    case kIndexOrData:  // SYNC
    case kControl:      // ROWC
      value = 0;
      break;
    case kHueSaturation:
      value = direct[kControl];
      break;
    case kMask0:
      // Reading this port is itself the command that selects underscan, as reading the low bank
      // port selects overscan. An extra read, even one made to inspect the board, changes the
      // state.
      state_.scan = kScanUnder;
      value = 0xFF;
      break;
    case kMask1:
      value = direct[kMask1];
      break;
    case kLowBank:
      state_.scan = kScanOver;
      value = 0xFF;
      break;
    case kHighBank:
      value = uint8_t(~kBankBits | (direct[kHighBank] & kBankBits));
      break;
    case kTapByte:
      value = direct[kTapByte];
      break;
    case kDataLow:
      value = IndirectEnabled() ? ReadRegisterLow(index) : 0xFF;
      break;
    // The high byte exists for two-byte registers alone; a one-byte register reads 0xFF here, as
    // does any register while indirect access is off.
    case kDataHigh:
      value = IndirectEnabled() && PlyxaPlusRegisterWidth(index) == 2
                  ? uint8_t(state_.registers[index] >> 8)
                  : 0xFF;
      break;
    default:  // +0x001, +0x403: nothing drives the bus
      value = 0xFF;
      break;
  }
  return true;
}

bool PlyxaPlusBoard::WritePort(uint16_t port, uint8_t value) {
  int slot = Slot(state_.ioBase, port);
  if (slot < 0) return false;
  // Each decoded write is kept in its slot, whatever else it does, because reads and the MOD test
  // below use these stored bytes.
  state_.direct[slot] = value;
  uint8_t index = state_.index;
  switch (slot) {
    case kBorder0:
    case kBorder0 + 1:
    case kBorder0 + 2:
    case kBorder0 + 3:
      // The border ports mirror registers 0xE0 to 0xE3, so a write to slot 2 also sets register
      // 0xE2.
      WriteRegisterLow(uint8_t(kRegisterBorder0 + slot - kBorder0), value);
      break;
    case kMixerControl:
      WriteRegisterLow(kRegisterMixerControl, value);
      break;
    case kHueSaturation:
      WriteRegisterLow(kRegisterHueSaturation, value);
      break;
    case kIndexOrData:
      // The MOD bit of the control slot decides whether this byte is an index or data, so control
      // has to be written first. Unlike the data ports below, this path does not need indirect
      // access to be enabled, so it can reach the enable register 0x90 while those ports are still
      // shut.
      if (state_.direct[kControl] & kControlMOD) {
        WriteRegisterLow(index, value);
      } else {
        state_.index = value;
      }
      break;
    case kDataLow:
      if (IndirectEnabled()) WriteRegisterLow(index, value);
      break;
    case kDataHigh:
      if (IndirectEnabled() && PlyxaPlusRegisterWidth(index) == 2) {
        // Replaces the high byte and keeps the low one: 0x12 written over 0x0034 gives 0x1234.
        state_.registers[index] = uint16_t((state_.registers[index] & 0x00FF) | (value << 8));
      }
      break;
    default:  // the rest only hold what was written
      break;
  }
  return true;
}

void PlyxaPlusBoard::Reset() {
  // The EEPROM keeps its contents, as a board's does when it is switched off.
  std::vector<uint8_t> eeprom(state_.eeprom.memory,
                              state_.eeprom.memory + sizeof state_.eeprom.memory);
  // The copy has the full memory size and is therefore not empty, so the factory image is not
  // loaded over it.
  InitPlyxaPlusState(state_, state_.ioBase, state_.segment, eeprom);
}

// Reads the state directly and not through ReadPort, so a dump leaves the scan mode alone.
// Registers go through ReadRegisterLow, which means the bus register shows the actual level of the
// data line, not the bit last written.
std::string PlyxaPlusBoard::DumpJson() const {
  std::string json = "{\"kind\":\"plyxa-plus\",\"io\":" + std::to_string(state_.ioBase) +
                     ",\"memory\":" + std::to_string(state_.segment);
  json += ",\"direct\":" + NumberArray(state_.direct, kPlyxaPlusDirectPorts);
  json += ",\"indirect\":[";
  for (int index = 0; index < kPlyxaPlusRegisters; ++index) {
    if (index > 0) json += ',';
    int width = PlyxaPlusRegisterWidth(uint8_t(index));
    json +=
        width == 0 ? std::string("null")
        : width == 1
            ? std::to_string(ReadRegisterLow(uint8_t(index)))
            : std::to_string((state_.registers[index] & 0xFF00) | ReadRegisterLow(uint8_t(index)));
  }
  json += "],\"eeprom\":\"";
  static const char kDigits[] = "0123456789abcdef";
  for (uint8_t byte : state_.eeprom.memory) {
    json += kDigits[byte >> 4];
    json += kDigits[byte & 15];
  }
  json += "\",\"dac\":{";
  // The keys are the addresses in decimal, "72" and "76". A channel that has received no value is
  // null, which keeps it distinct from one set to 0.
  for (int i = 0; i < 2; ++i) {
    json += (i ? ",\"" : "\"") + std::to_string(kDacAddresses[i]) +
            "\":" + NumberArray(state_.dacs[i].values, kDacChannels, state_.dacs[i].received);
  }
  json += '}';
  json += ",\"pll\":" + NumberArray(state_.pll.words, 2, state_.pll.latched);
  json += state_.scan == kScanUnder  ? ",\"scan\":\"underscan\"}"
          : state_.scan == kScanOver ? ",\"scan\":\"overscan\"}"
                                     : ",\"scan\":null}";
  return json;
}

std::unique_ptr<Board> MakePlyxaPlus(PlyxaPlusState& state) {
  return std::make_unique<PlyxaPlusBoard>(state);
}

}  // namespace pc::boards
