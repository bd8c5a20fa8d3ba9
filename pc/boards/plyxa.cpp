/*
 * Simulates a display board with a banked frame on a PlyxaState that the caller supplies; the
 * board object itself holds only a reference to it. Port writes fill registers, while memory
 * cycles pass through WindowAddress, which picks the frame byte from segment and bank, and then
 * FourthByteMissing and MaskFor, which decide what can be read or changed. RenderRgb turns the
 * frame into a picture, through the lookup tables that WriteM8Data loads on M8 boards. For the
 * indirect registers order matters: the mode or control byte must be written before the data it
 * steers.
 */
#include "pc/boards/plyxa.h"

#include <cstring>
#include <string>

namespace pc::boards {
namespace {

// Port offsets from the I/O base.
constexpr uint16_t kBorder = 0;  // four bytes
constexpr uint16_t kControl = 1024;
constexpr uint16_t kDisplayData = 1025;
constexpr uint16_t kSatHue = 1026;
constexpr uint16_t kPan = 1027;
constexpr uint16_t kMaskLow = 2048;
constexpr uint16_t kMaskHigh = 2049;
constexpr uint16_t kBank = 2050;
constexpr uint16_t kModeLow = 3072;
constexpr uint16_t kModeHigh = 3073;

// Mode register bits of the display register protocol.
constexpr uint16_t kModeDataPhase = 1 << 6;
constexpr uint16_t kModeDataBit8 = 1 << 7;

// M8 registers with a meaning inside the board.
constexpr int kM8Maps = 6;
constexpr int kM8LutIndex = 7;
constexpr int kM8LutRed = 8;
constexpr int kM8LutBlue = 10;
constexpr int kM8LutAll = 12;

uint16_t RotateLeft1(uint16_t v) {
  return uint16_t((v << 1) | (v >> 15));
}

// Starts with a comma, so the object being built must already hold a member; DumpJson opens with
// "kind" for that reason.
void AppendArray(std::string& json, const char* name, const auto* values, int count) {
  json += ",\"";
  json += name;
  json += "\":[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) json += ',';
    json += std::to_string(values[i]);
  }
  json += ']';
}

void AppendNumber(std::string& json, const char* name, long value) {
  json += ",\"";
  json += name;
  json += "\":";
  json += std::to_string(value);
}

// Repeats the top bits in the low ones so that the full range is reached: 31 gives 255, 16 gives
// 132 and 0 stays 0.
uint8_t Expand5(unsigned v) {
  return uint8_t((v << 3) | (v >> 2));
}

}  // namespace

void InitPlyxaState(PlyxaState& state, uint16_t ioBase, uint16_t segment, int depth, bool m8) {
  std::memset(&state, 0, sizeof state);
  state.magic = PlyxaState::kMagic;
  state.version = PlyxaState::kVersion;
  state.ioBase = ioBase;
  state.segment = segment;
  state.depth = int16_t(depth);
  state.m8 = m8 ? 1 : 0;
}

// ReadPort tests both raster counters for equality with their limits, so a loaded value beyond a
// limit would run on past it. The depth check matters as much, since the frame size and pixel
// layout follow from it.
bool PlyxaStateValid(const PlyxaState& state) {
  bool depthOk = state.depth == 8 || state.depth == 16 || state.depth == 24 || state.depth == 32;
  bool m8Ok = state.m8 == 0 || (state.m8 == 1 && state.depth == 8);
  return state.magic == PlyxaState::kMagic && state.version == PlyxaState::kVersion && depthOk &&
         m8Ok && state.raster <= kPlyxaRasterLast && state.rasterReads < kPlyxaReadsPerLine;
}

int PlyxaBoard::BytesPerPixel() const {
  return state_.depth == 8 ? 1 : state_.depth == 16 ? 2 : 4;
}

uint32_t PlyxaBoard::FrameSize() const {
  return uint32_t(kPlyxaFrameSide * kPlyxaFrameSide * BytesPerPixel());
}

// Bits 4 to 6 of M8 register 6 choose the map, so 0x35 selects map 3. The & 7 keeps the result
// inside the eight maps.
int PlyxaBoard::OutputMap() const {
  return (state_.m8Registers[kM8Maps] >> 4) & 7;
}

// A 24-bit board has no fourth byte in its pixels: it reads 0xFF and
// keeps nothing written to it.
bool PlyxaBoard::FourthByteMissing(uint32_t address) const {
  return state_.depth == 24 && (address & 3) == 3;
}

// The mask protects the bits it has set. Its wiring to the byte lanes
// depends on the pixel size: every byte of an 8-bit frame sees the low
// byte; a 16-bit pixel sees the whole word; the blue/green word of a 4-byte
// pixel sees the mask rotated left one place and in the red/fourth word each
// mask bit protects its own bit and the one below.
uint8_t PlyxaBoard::MaskFor(uint32_t address) const {
  // With mask 0x8001 on a 4-byte pixel, the blue/green word sees 0x0003, protecting the two low
  // bits of blue. The red/fourth word sees 0xC001, protecting bit 0 of red and the two top bits of
  // the fourth byte.
  uint16_t lanes = state_.mask;
  switch (BytesPerPixel()) {
    case 1:
      return uint8_t(lanes);
    case 2:
      break;
    default:
      lanes = (address & 2) ? uint16_t(lanes | (lanes >> 1)) : RotateLeft1(lanes);
      break;
  }
  return (address & 1) ? uint8_t(lanes >> 8) : uint8_t(lanes);
}

bool PlyxaBoard::WindowAddress(uint32_t linear, uint32_t& address) const {
  uint32_t start = uint32_t(state_.segment) << 4;
  if (linear < start || linear >= start + kPlyxaWindowBytes) return false;
  uint32_t banks = FrameSize() / kPlyxaWindowBytes;
  // Banks beyond the frame wrap around, which keeps the address inside it. An 8-bit frame has
  // 262144 / 32768 = 8 banks, so bank 9 shows bank 1; with segment 0xA000, linear 0xA0010 is then
  // frame address 0x8010.
  address = (state_.bank % banks) * kPlyxaWindowBytes + (linear - start);
  return true;
}

bool PlyxaBoard::ReadMemory(uint32_t linear, uint8_t& value) {
  uint32_t address;
  if (!WindowAddress(linear, address)) return false;
  // Protected bits do not drive the data bus and read as 1.
  value = FourthByteMissing(address) ? 0xFF : uint8_t(state_.frame[address] | MaskFor(address));
  return true;
}

bool PlyxaBoard::WriteMemory(uint32_t linear, uint8_t value) {
  uint32_t address;
  if (!WindowAddress(linear, address)) return false;
  // The board still answers the cycle, so the result is true although nothing is stored.
  if (FourthByteMissing(address)) return true;
  uint8_t keep = MaskFor(address);
  // Protected bits come from the old byte, the others from the new one: keep 0x0F, old 0x12 and
  // value 0x34 give 0x32.
  state_.frame[address] = uint8_t((state_.frame[address] & keep) | (value & ~keep));
  return true;
}

bool PlyxaBoard::ReadPort(uint16_t port, uint8_t& value) {
  uint16_t offset = uint16_t(port - state_.ioBase);
  if (offset == kModeLow) {
    value = state_.raster;
    if (++state_.rasterReads == kPlyxaReadsPerLine) {
      state_.rasterReads = 0;
      state_.raster = state_.raster == kPlyxaRasterLast ? 0 : uint8_t(state_.raster + 1);
    }
    return true;
  }
  if (offset == kBank && state_.m8) {
    int selected = state_.control >> 4;
    if (selected < kM8LutRed || selected > kM8LutBlue) return false;
    // Reading back leaves the lookup index where it is, unlike a write through registers 8 to 10,
    // so reading a whole table means setting the index for each entry.
    value = state_.lut[OutputMap()][selected - kM8LutRed][state_.lutIndex];
    return true;
  }
  return false;
}

// Stores the byte in the register chosen by the high nibble of the control byte, then acts on it
// for the lookup registers. All tables share one index: after 16 goes to register 7, two writes to
// register 8 set red entries 16 and 17. The index is a byte and wraps from 255 to 0, so 256 writes
// fill a table and return to the starting entry.
void PlyxaBoard::WriteM8Data(uint8_t value) {
  int selected = state_.control >> 4;
  state_.m8Registers[selected] = value;
  auto& tables = state_.lut[OutputMap()];
  if (selected == kM8LutIndex) {
    state_.lutIndex = value;
  } else if (selected >= kM8LutRed && selected <= kM8LutBlue) {
    tables[selected - kM8LutRed][state_.lutIndex++] = value;
  } else if (selected == kM8LutAll) {
    // One byte goes to red, green and blue at the same entry, so the index must advance once,
    // after the loop.
    for (auto& table : tables) table[state_.lutIndex] = value;
    ++state_.lutIndex;
  }
}

bool PlyxaBoard::WritePort(uint16_t port, uint8_t value) {
  uint16_t offset = uint16_t(port - state_.ioBase);
  switch (offset) {
    case kBorder:
    case kBorder + 1:
    case kBorder + 2:
    case kBorder + 3: {
      int shift = 8 * (offset - kBorder);
      state_.border = (state_.border & ~(0xFFu << shift)) | (uint32_t(value) << shift);
      return true;
    }
    case kControl:
      state_.control = value;
      return true;
    case kDisplayData:
      // Two writes to one port, told apart by the mode register: with bit 6 clear, 5 selects
      // register 5; with mode 0xC0, 0x34 then stores 0x134 there. Bit 8 is taken at the moment of
      // the data write, so the mode must be set first.
      if (!(state_.mode & kModeDataPhase)) {
        state_.displayIndex = value;
        return true;
      }
      // An index beyond the register file selects nothing.
      if (state_.displayIndex < kPlyxaDisplayRegisters) {
        state_.display[state_.displayIndex] =
            uint16_t(value | ((state_.mode & kModeDataBit8) ? 0x100 : 0));
      }
      return true;
    case kSatHue:
      state_.satHue = value;
      if (state_.m8) WriteM8Data(value);
      return true;
    case kPan:
      state_.pan = value;
      return true;
    case kMaskLow:
      state_.mask = uint16_t((state_.mask & 0xFF00) | value);
      return true;
    case kMaskHigh:
      state_.mask = uint16_t((state_.mask & 0x00FF) | (value << 8));
      return true;
    case kBank:
      state_.bank = value;
      return true;
    case kModeLow:
      state_.mode = uint16_t((state_.mode & 0xFF00) | value);
      return true;
    case kModeHigh:
      state_.mode = uint16_t((state_.mode & 0x00FF) | (value << 8));
      return true;
    default:
      return false;
  }
}

void PlyxaBoard::Reset() {
  // The configuration is passed by value, so it survives the clearing of the state it came from.
  // The frame and lookup tables are cleared too, which leaves an M8 board showing black until its
  // tables are loaded.
  InitPlyxaState(state_, state_.ioBase, state_.segment, state_.depth, state_.m8 != 0);
}

std::string PlyxaBoard::DumpJson() const {
  std::string json = "{\"kind\":\"plyxa\"";
  AppendNumber(json, "io", state_.ioBase);
  AppendNumber(json, "memory", state_.segment);
  AppendNumber(json, "depth", state_.depth);
  json += state_.m8 ? ",\"m8\":true" : ",\"m8\":false";
  AppendNumber(json, "mode", state_.mode);
  AppendNumber(json, "mask", state_.mask);
  AppendNumber(json, "bank", state_.bank);
  AppendNumber(json, "control", state_.control);
  AppendNumber(json, "sat_hue", state_.satHue);
  AppendNumber(json, "pan", state_.pan);
  AppendNumber(json, "border", long(state_.border));
  AppendArray(json, "display", state_.display, kPlyxaDisplayRegisters);
  AppendArray(json, "m8_registers", state_.m8Registers, kPlyxaM8Registers);
  json += ",\"lut\":[";
  // Only the M8 option carries lookup tables.
  for (int map = 0; state_.m8 && map < kPlyxaOutputMaps; ++map) {
    if (map > 0) json += ',';
    std::string tables = "{\"map\":" + std::to_string(map);
    AppendArray(tables, "red", state_.lut[map][0], 256);
    AppendArray(tables, "green", state_.lut[map][1], 256);
    AppendArray(tables, "blue", state_.lut[map][2], 256);
    json += tables + '}';
  }
  json += "]}";
  return json;
}

// Copies the frame without the bank window or write mask, so protected bits appear as stored,
// whereas ReadMemory shows them as 1.
std::vector<uint8_t> PlyxaBoard::Frame() const {
  std::vector<uint8_t> frame(state_.frame, state_.frame + FrameSize());
  if (state_.depth == 24) {
    for (uint32_t i = 3; i < frame.size(); i += 4) frame[i] = 0xFF;
  }
  return frame;
}

std::vector<uint8_t> PlyxaBoard::RenderRgb() const {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(kPlyxaFrameSide) * kPlyxaFrameSide * 3);
  const auto& tables = state_.lut[OutputMap()];
  for (uint32_t pixel = 0; pixel < uint32_t(kPlyxaFrameSide * kPlyxaFrameSide); ++pixel) {
    const uint8_t* p = state_.frame + pixel * BytesPerPixel();
    switch (BytesPerPixel()) {
      case 1:
        if (state_.m8) {
          rgb.insert(rgb.end(), {tables[0][p[0]], tables[1][p[0]], tables[2][p[0]]});
        } else {
          rgb.insert(rgb.end(), {p[0], p[0], p[0]});
        }
        break;
      case 2: {
        // Five bits each of red, green and blue from the top down, with bit 15 ignored: 0x7C00
        // becomes 255, 0, 0.
        unsigned word = p[0] | (p[1] << 8);
        rgb.insert(rgb.end(),
                   {Expand5((word >> 10) & 31), Expand5((word >> 5) & 31), Expand5(word & 31)});
        break;
      }
      default:
        // Four-byte pixels are stored blue first, so the order is reversed here and the fourth
        // byte is left out.
        rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        break;
    }
  }
  return rgb;
}

std::unique_ptr<Board> MakePlyxa(PlyxaState& state) {
  return std::make_unique<PlyxaBoard>(state);
}

}  // namespace pc::boards
