/*
 * Programs the board through its ports while keeping a shadow of what was written in the parameter
 * and M8 records. Several fields share one port or register, so a setter changes its own bits in
 * the shadow and sends the combined value. Display registers are written with the help of the mode
 * register, and M8 registers by selecting a number on the control port and then writing the data
 * port. GraphInit ties it together: it settles address and board type first, then runs the
 * setters, and ends by checking that the raster counter moves.
 */
#include "tgashow/plyxa_registers.h"

#include <algorithm>
#include <memory>
#include <new>

#include "common/plyxa_jumpers.h"
#include "pc/ports/bus.h"
#include "tgashow/board_detection.h"
#include "tgashow/plyxa_parameters.h"

namespace tgashow {
namespace {

// One budget for both halves of WaitRaster, counted in ReadStable calls rather than in time.
constexpr int kRasterBudget = 20000;
constexpr int kStableReads = 20;
constexpr int kTopLimit = 20;
constexpr int kBottomLimit = 261;

// The fixed part of the display timing, in the order it is written.
struct DisplayPair {
  int index;
  uint16_t value;
};
constexpr DisplayPair kDisplayTable[] = {{6, 0},    {7, 511}, {12, 20}, {13, 22}, {14, 0},
                                         {15, 511}, {16, 0},  {17, 0},  {18, 0},  {19, 3}};

bool ForcesBoardType(int16_t depth) {
  return depth == 8 || depth == 16 || depth == 24 || depth == 32 || depth == -8;
}

}  // namespace

uint16_t BoardDriver::Port(uint16_t offset) const {
  return uint16_t(parameters.ioBase + offset);
}

void BoardDriver::OutControl() {
  pc::ports::OutByte(Port(kControlPort), uint8_t(parameters.vcrCon));
}

// Goes to the same port as OutControl, so the port was last given whichever of the two bytes was
// sent later.
void BoardDriver::OutM8Mode() {
  pc::ports::OutByte(Port(kControlPort), uint8_t(m8.modeRegister));
}

// The bank count gives the other figures: 16 banks mean 512 / 16 = 32 rows per bank and a
// pixelShift of 1, while 8 banks mean 64 rows and a shift of 0.
void BoardDriver::SetGeometry() {
  switch (parameters.boardType) {
    case 16:
      parameters.maxBank = 16, parameters.bytesPerPixel = 2;
      break;
    case 24:
      parameters.maxBank = 32, parameters.bytesPerPixel = 3;
      break;
    case 32:
      parameters.maxBank = 32, parameters.bytesPerPixel = 4;
      break;
    default:  // 8 and -8
      parameters.maxBank = 8, parameters.bytesPerPixel = 1;
      break;
  }
  parameters.rowsPerBank = int16_t(512 / parameters.maxBank);
  parameters.pixelShift = int16_t(parameters.maxBank >> 4);
}

// The picture keeps linesPerField lines; a yOffset that would push it past
// line 20 or 261 is cut to the offset that puts it right at that limit.
void BoardDriver::SetVerticalWindow() {
  // With 200 lines the window is 40..240 and the offset may run from -21 to 20; a yOffset of 30
  // becomes 20 and gives 20..220. At 241 lines both limits are 0. A larger height would put the
  // lower limit above the upper one, which std::clamp does not allow.
  int top = 140 - parameters.linesPerField / 2;
  int bottom = parameters.linesPerField + top;
  int offset = std::clamp<int>(parameters.yOffset, bottom - kBottomLimit, top - kTopLimit);
  parameters.yOffset = int16_t(offset);
  SetVertical(int16_t(top - offset), int16_t(bottom - offset));
}

void BoardDriver::SetModeRegister(uint16_t value) {
  pc::ports::OutWord(Port(kModePort), value);
  parameters.modeRegister = value;
}

void BoardDriver::SetMask(uint16_t value) {
  parameters.mask = value;
  pc::ports::OutWord(Port(kMaskPort), value);
}

void BoardDriver::SetPage(int16_t bank) {
  // Relies on pageLower matching the board: a bank port write made elsewhere would leave this test
  // skipping a switch that is needed.
  if (bank == parameters.pageLower) return;
  pc::ports::OutByte(Port(kBankPort), uint8_t(bank));
  parameters.pageLower = bank;
}

void BoardDriver::SetBorderColor(uint32_t color) {
  parameters.borderColor = color;
  pc::ports::OutWord(Port(kBorderPort), uint16_t(color));
  pc::ports::OutWord(Port(kBorderPort + 2), uint16_t(color >> 16));
}

void BoardDriver::SetContrast(int16_t value) {
  parameters.contrast = int16_t(value & 31);
  // Contrast sits in bits 1 to 5, so 16 is stored as 0x20 and the neighbouring bits keep their
  // shadow values.
  parameters.vcrCon = uint16_t((parameters.vcrCon & ~0x3Eu) | (parameters.contrast << 1));
  OutControl();
}

void BoardDriver::SetRgbOrCv(int16_t value) {
  parameters.rgbOrCv = int16_t(value & 1);
  parameters.vcrCon = uint16_t((parameters.vcrCon & 0xBF) | (parameters.rgbOrCv << 6));
  OutControl();
}

void BoardDriver::SetVcrOrCam(int16_t value) {
  parameters.vcrOrCam = int16_t(value & 1);
  // With an M8 the choice lives in bit 6 of M8 register 3, next to reg3Bits, which has to be sent
  // along; vcrCon is left as it was.
  if (m8.present) {
    WriteM8Register(kM8Reg3, uint8_t(((m8.reg3Bits & 3) << 4) | (parameters.vcrOrCam << 6)));
    return;
  }
  parameters.vcrCon = uint16_t((parameters.vcrCon & 0x7F) | (parameters.vcrOrCam << 7));
  OutControl();
}

void BoardDriver::SetVcrConBit0(int16_t value) {
  if (parameters.boardType != 32) return;
  parameters.vcrCon = uint16_t((parameters.vcrCon & 0xFE) | (value & 1));
  OutControl();
}

void BoardDriver::SetSaturation(int16_t value) {
  parameters.saturation = value;
  // Saturation takes the top three bits of the byte and hue the low five: saturation 4 and hue 16
  // make 0x90. Neither setter masks its argument, so callers pass 0..7 and 0..31.
  parameters.satHue = uint16_t((parameters.satHue & 0x1F) | (value << 5));
  pc::ports::OutByte(Port(kSatHuePort), uint8_t(parameters.satHue));
}

void BoardDriver::SetHue(int16_t value) {
  parameters.hue = value;
  parameters.satHue = uint16_t((parameters.satHue & 0xE0) | parameters.hue);
  pc::ports::OutByte(Port(kSatHuePort), uint8_t(parameters.satHue));
}

void BoardDriver::SetVerticalPan(int16_t value) {
  parameters.verticalPan = value;
  pc::ports::OutByte(Port(kVerticalPanPort), uint8_t(value));
}

void BoardDriver::SetDisplayRegister(int index, uint16_t value) {
  parameters.displayRegisters[index] = int16_t(value);
  // The helper takes the current mode word and returns the one to keep, so the shadow must be
  // valid before this call and updated after it. The index must be below kDisplayRegisterCount.
  parameters.modeRegister =
      korv::plyxa::WriteDisplayRegister(parameters.ioBase, parameters.modeRegister,
                                        korv::plyxa::ModeWrite::kWord, uint8_t(index), value);
}

void BoardDriver::SetInterlace(int16_t value) {
  parameters.interlace = int16_t(value & 3);
  SetDisplayRegister(20, uint16_t(parameters.interlace));
  SetModeRegister(uint16_t(parameters.modeRegister & ~kModeBit2));
}

void BoardDriver::SetHorizontal(int16_t a, int16_t b) {
  SetDisplayRegister(0, uint16_t(a));
  SetDisplayRegister(1, uint16_t(b));
  SetDisplayRegister(8, uint16_t(a));
  SetDisplayRegister(9, uint16_t(a));
}

void BoardDriver::SetVertical(int16_t top, int16_t bottom) {
  top = std::max<int16_t>(top, kTopLimit);
  bottom = std::min<int16_t>(bottom, kBottomLimit);
  SetDisplayRegister(2, uint16_t(top));
  SetDisplayRegister(3, uint16_t(bottom));
  SetDisplayRegister(10, uint16_t(top));
  SetDisplayRegister(11, uint16_t(bottom));
}

void BoardDriver::InitDisplayRegisters() {
  for (const DisplayPair& pair : kDisplayTable) SetDisplayRegister(pair.index, pair.value);
}

// GraphInit calls this after InitDisplayRegisters. Leaving overscan sends the recorded border
// colour again, because entering it had put black on the port. With xOffset 0 the normal picture
// runs from 85 to 341, 256 units wide; the overscan limits ignore xOffset.
void BoardDriver::SetOverscan(int16_t on) {
  parameters.overscanOn = on;
  if (!on) {
    (void)pc::ports::InByte(Port(kMaskPort));  // strobe
    SetHorizontal(int16_t(parameters.xOffset + 85), int16_t(parameters.xOffset + 341));
    SetDisplayRegister(4, 352);
    SetDisplayRegister(5, 1);
    SetBorderColor(parameters.borderColor);
    if (m8.present) {
      m8.modeRegister = int16_t(m8.modeRegister | kM8OverscanOff);
      OutM8Mode();
    }
    return;
  }
  (void)pc::ports::InByte(Port(kBankPort));  // strobe
  SetDisplayRegister(0, 64);
  SetDisplayRegister(1, 363);
  SetDisplayRegister(4, 363);
  SetDisplayRegister(5, 17);
  // The border shows black in overscan; the record keeps the chosen colour.
  uint32_t configured = parameters.borderColor;
  SetBorderColor(0);
  // SetBorderColor has just recorded 0; without this the chosen colour would be lost when overscan
  // is switched off.
  parameters.borderColor = configured;
  if (m8.present) {
    m8.modeRegister = int16_t(m8.modeRegister & ~kM8OverscanOff);
    OutM8Mode();
  }
}

void BoardDriver::SelectM8Register(int reg) {
  m8.topFunction = int16_t(reg & 15);
  // The register number goes in the high nibble and the mode bits stay in the low one: register 8
  // with mode 2 sends 0x82.
  m8.modeRegister = int16_t((m8.topFunction << 4) | (m8.modeRegister & 0x0F));
  OutM8Mode();
}

// The register stays selected afterwards, so further bytes can follow on the data port without
// selecting again, until another M8 register is written.
void BoardDriver::WriteM8Register(int reg, uint8_t value) {
  SelectM8Register(reg);
  pc::ports::OutByte(Port(kSatHuePort), value);
}

void BoardDriver::SetM8Offset(int16_t value) {
  m8.offset = value;
  WriteM8Register(kM8Offset, uint8_t(value));
}

void BoardDriver::SetM8Gain(int16_t value) {
  m8.gain = value;
  WriteM8Register(kM8Gain, uint8_t(value));
}

void BoardDriver::SetM8InMap(int16_t value) {
  m8.inMap = int16_t(value & 7);
  // Both maps share one register, so each setter sends the other's shadow along with its own
  // value.
  WriteM8Register(kM8Maps, uint8_t((m8.outMap << 4) | m8.inMap));
}

void BoardDriver::SetM8OutMap(int16_t value) {
  m8.outMap = int16_t(value & 7);
  WriteM8Register(kM8Maps, uint8_t(m8.inMap | (m8.outMap << 4)));
}

void BoardDriver::SetM8Register3(int16_t value) {
  m8.reg3Bits = int16_t(value & 3);
  WriteM8Register(kM8Reg3, uint8_t((parameters.vcrOrCam << 6) | (m8.reg3Bits << 4)));
}

void WritePortBytes(uint16_t port, int count, const uint8_t* bytes) {
  for (int i = 0; i < count; ++i) pc::ports::OutByte(port, bytes[i]);
}

int16_t ReadStable(uint16_t port) {
  uint8_t previous = pc::ports::InByte(port);
  for (int i = 0; i < kStableReads; ++i) {
    uint8_t value = pc::ports::InByte(port);
    if (value == previous) return value;
    previous = value;
  }
  // The multiplication repeats the byte in both halves, so a last value of 128 or more turns
  // negative as int16_t: 200 * 257 = 51400 becomes -14136.
  return int16_t(previous * 257);
}

int BoardDriver::WaitRaster() {
  uint16_t counter = Port(kModePort);
  int budget = kRasterBudget;
  while (ReadStable(counter) == 0 && budget > 0) --budget;
  while (budget > 0) {
    // Negative results of ReadStable also end the wait, not just 0.
    if (ReadStable(counter) <= 0) break;
    --budget;
  }
  return budget > 0 ? 0 : -1;
}

// Entry 0 of the input goes to map index first, not entry first. The range is inclusive; a last
// before first gives a count of 0, and longer ranges stop at the 256 bytes the buffers hold. The
// new outMap stays selected on return.
void BoardDriver::LoadColorMap(const uint8_t* entries, int16_t outMap, int first, int last) {
  int count = std::clamp(last - first + 1, 0, 256);
  uint8_t red[256], green[256], blue[256];
  for (int i = 0; i < count; ++i) {
    blue[i] = entries[4 * i];
    green[i] = entries[4 * i + 1];
    red[i] = entries[4 * i + 2];
  }
  uint16_t data = Port(kSatHuePort);
  // The index is written again before each colour so that green and blue start at the same entry
  // as red.
  WriteM8Register(kM8LutIndex, uint8_t(first));
  SelectM8Register(kM8LutStart);
  int16_t inMap = m8.inMap;
  (void)WaitRaster();
  SetM8OutMap(outMap);
  SelectM8Register(kM8LutRed);
  WritePortBytes(data, count, red);
  WriteM8Register(kM8LutIndex, uint8_t(first));
  SelectM8Register(kM8LutGreen);
  WritePortBytes(data, count, green);
  WriteM8Register(kM8LutIndex, uint8_t(first));
  SelectM8Register(kM8LutBlue);
  WritePortBytes(data, count, blue);
  // Also moves the selection off the blue table, so a later byte on the data port does not land in
  // it.
  SetM8InMap(inMap);
}

// Loads a ramp in which entry i holds i, then returns to the outMap that was in use. Failure to
// allocate gives -1 before the board is touched; a raster timeout is not reported.
int BoardDriver::LoadIdentityMap(int16_t outMap) {
  std::unique_ptr<uint8_t[]> ramp(new (std::nothrow) uint8_t[256]);
  if (!ramp) return -1;
  for (int i = 0; i < 256; ++i) ramp[size_t(i)] = uint8_t(i);
  WriteM8Register(kM8LutIndex, 0);
  int16_t current = m8.outMap;
  // A change of outMap is held back until the raster wait ends; when the map is already current,
  // only the data has to wait.
  if (outMap != current) {
    (void)WaitRaster();
    SetM8OutMap(outMap);
    SelectM8Register(kM8LutAll);
  } else {
    SelectM8Register(kM8LutAll);
    (void)WaitRaster();
  }
  WritePortBytes(Port(kSatHuePort), 256, ramp.get());
  SetM8OutMap(current);
  return 0;
}

int BoardDriver::GraphInit(int16_t depth) {
  StoreStartValues(parameters, m8);
  int16_t wanted = depth;
  ReadPlyxaSet(wanted, parameters, m8);
  parameters.overscanOn = parameters.overscanAvail;
  // The T key may have replaced wanted, so a forced depth is put back here; a depth of -1 leaves
  // the key's choice standing.
  if (ForcesBoardType(depth)) wanted = depth;

  parameters.ioBase = 0x220;
  parameters.segment = 0xA000;
  // When PLYXA supplies the address there is no search, and the depth is detected there only if
  // none was asked for. Otherwise ProbeBoard may change depth, port and segment; if it finds
  // nothing, the defaults stay and setup goes on.
  if (!korv::PlyxaJumpers(parameters.ioBase, parameters.segment)) {
    ProbeBoard(wanted, parameters.ioBase, parameters.segment);
  } else if (wanted == -1) {
    wanted = DetectDepth(parameters.ioBase, parameters.segment);
  }

  parameters.boardType = ForcesBoardType(wanted) ? wanted : int16_t(16);
  // Must be settled before the setters run, since SetOverscan and SetVcrOrCam choose their
  // registers by it.
  m8.present = parameters.boardType == -8 ? 1 : 0;
  SetGeometry();

  SetSaturation(parameters.saturation);
  SetHue(parameters.hue);
  SetContrast(parameters.contrast);
  // Comes before the first display register write, which passes the mode shadow on.
  SetModeRegister(uint16_t((parameters.genLock << kModeGenLockShift) | kModeEnable));
  SetVcrConBit0(0);
  SetInterlace(parameters.interlace);
  InitDisplayRegisters();
  SetOverscan(parameters.overscanOn);
  SetVerticalWindow();
  if (m8.present) {
    SetVcrOrCam(parameters.vcrOrCam);
    SetM8Offset(m8.offset);
    SetM8Gain(m8.gain);
    SetM8InMap(m8.inMap);
    SetM8OutMap(m8.outMap);
    SetM8Register3(m8.reg3Bits);
  }
  SetMask(0);
  SetRgbOrCv(parameters.rgbOrCv);
  // On an M8 board SetRgbOrCv has just put vcrCon on the control port; this call selects an M8
  // register and so puts the M8 mode byte back there.
  SetVcrOrCam(parameters.vcrOrCam);
  SetVerticalPan(int16_t(256 - parameters.linesPerField));
  return WaitRaster() == -1 ? -1 : 0;
}

}  // namespace tgashow
