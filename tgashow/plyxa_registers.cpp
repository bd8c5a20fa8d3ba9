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

PlyxaParameterRecord& P = PlyxaParameters;
M8RegisterRecord& M8 = M8Registers;

uint16_t Port(uint16_t offset) {
  return uint16_t(P.ioSpace + offset);
}
void OutControl() {
  pc::ports::OutByte(Port(kControlPort), uint8_t(P.vcrCon));
}
void OutM8Mode() {
  pc::ports::OutByte(Port(kControlPort), uint8_t(M8.modeRegister));
}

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

void SetGeometry() {
  switch (P.boardType) {
    case 16:
      P.maxBank = 16, P.bytesPerPixel = 2;
      break;
    case 24:
      P.maxBank = 32, P.bytesPerPixel = 3;
      break;
    case 32:
      P.maxBank = 32, P.bytesPerPixel = 4;
      break;
    default:  // 8 and -8
      P.maxBank = 8, P.bytesPerPixel = 1;
      break;
  }
  P.rowsPerBank = int16_t(512 / P.maxBank);
  P.pixelShift = int16_t(P.maxBank >> 4);
}

// The picture keeps linesPerField lines; a yOffset that would push it past
// line 20 or 261 is cut to the offset that puts it right at that limit.
void SetVerticalWindow() {
  int top = 140 - P.linesPerField / 2;
  int bottom = P.linesPerField + top;
  int offset = std::clamp<int>(P.yOffset, bottom - kBottomLimit, top - kTopLimit);
  P.yOffset = int16_t(offset);
  SetVertical(int16_t(top - offset), int16_t(bottom - offset));
}

}  // namespace

void SetModeReg(uint16_t value) {
  pc::ports::OutWord(Port(kModePort), value);
  P.modeRegister = value;
}

void SetMask(uint16_t value) {
  P.mask = value;
  pc::ports::OutWord(Port(kMaskPort), value);
}

void SetPage(int16_t bank) {
  if (bank == P.pageLower) return;
  pc::ports::OutByte(Port(kBankPort), uint8_t(bank));
  P.pageLower = bank;
}

void SetBorderColor(uint32_t color) {
  P.borderColor = color;
  pc::ports::OutWord(Port(kBorderPort), uint16_t(color));
  pc::ports::OutWord(Port(kBorderPort + 2), uint16_t(color >> 16));
}

void SetContrast(int16_t value) {
  P.contrast = int16_t(value & 31);
  P.vcrCon = uint16_t((P.vcrCon & ~0x3Eu) | (P.contrast << 1));
  OutControl();
}

void SetRGBorCV(int16_t value) {
  P.rgbOrCv = int16_t(value & 1);
  P.vcrCon = uint16_t((P.vcrCon & 0xBF) | (P.rgbOrCv << 6));
  OutControl();
}

void SetVCRorCam(int16_t value) {
  P.vcrOrCam = int16_t(value & 1);
  if (M8.present) {
    WriteM8Reg(kM8Reg3, uint8_t(((M8.reg3Bits & 3) << 4) | (P.vcrOrCam << 6)));
    return;
  }
  P.vcrCon = uint16_t((P.vcrCon & 0x7F) | (P.vcrOrCam << 7));
  OutControl();
}

void SetVCRConBit0(int16_t value) {
  if (P.boardType != 32) return;
  P.vcrCon = uint16_t((P.vcrCon & 0xFE) | (value & 1));
  OutControl();
}

void SetSaturation(int16_t value) {
  P.saturation = value;
  P.satHue = uint16_t((P.satHue & 0x1F) | (value << 5));
  pc::ports::OutByte(Port(kSatHuePort), uint8_t(P.satHue));
}

void SetHue(int16_t value) {
  P.hue = value;
  P.satHue = uint16_t((P.satHue & 0xE0) | P.hue);
  pc::ports::OutByte(Port(kSatHuePort), uint8_t(P.satHue));
}

void SetVerticalPan(int16_t value) {
  P.verticalPan = value;
  pc::ports::OutByte(Port(kVerticalPanPort), uint8_t(value));
}

void SetDisplayReg(int index, uint16_t value) {
  P.displayRegisters[index] = int16_t(value);
  P.modeRegister = korv::plyxa::WriteDisplayRegister(
      P.ioSpace, P.modeRegister, korv::plyxa::ModeWrite::kWord, uint8_t(index), value);
}

void SetInterlace(int16_t value) {
  P.interlace = int16_t(value & 3);
  SetDisplayReg(20, uint16_t(P.interlace));
  SetModeReg(uint16_t(P.modeRegister & ~kModeBit2));
}

void SetHorizontal(int16_t a, int16_t b) {
  SetDisplayReg(0, uint16_t(a));
  SetDisplayReg(1, uint16_t(b));
  SetDisplayReg(8, uint16_t(a));
  SetDisplayReg(9, uint16_t(a));
}

void SetVertical(int16_t top, int16_t bottom) {
  top = std::max<int16_t>(top, kTopLimit);
  bottom = std::min<int16_t>(bottom, kBottomLimit);
  SetDisplayReg(2, uint16_t(top));
  SetDisplayReg(3, uint16_t(bottom));
  SetDisplayReg(10, uint16_t(top));
  SetDisplayReg(11, uint16_t(bottom));
}

void InitDisplayRegs() {
  for (const DisplayPair& pair : kDisplayTable) SetDisplayReg(pair.index, pair.value);
}

void SetOverscan(int16_t on) {
  P.overscanOn = on;
  if (!on) {
    (void)pc::ports::InByte(Port(kMaskPort));  // strobe
    SetHorizontal(int16_t(P.xOffset + 85), int16_t(P.xOffset + 341));
    SetDisplayReg(4, 352);
    SetDisplayReg(5, 1);
    SetBorderColor(P.borderColor);
    if (M8.present) {
      M8.modeRegister = int16_t(M8.modeRegister | kM8OverscanOff);
      OutM8Mode();
    }
    return;
  }
  (void)pc::ports::InByte(Port(kBankPort));  // strobe
  SetDisplayReg(0, 64);
  SetDisplayReg(1, 363);
  SetDisplayReg(4, 363);
  SetDisplayReg(5, 17);
  // The border shows black in overscan; the record keeps the chosen colour.
  uint32_t configured = P.borderColor;
  SetBorderColor(0);
  P.borderColor = configured;
  if (M8.present) {
    M8.modeRegister = int16_t(M8.modeRegister & ~kM8OverscanOff);
    OutM8Mode();
  }
}

void SelectM8Reg(int reg) {
  M8.topFunction = int16_t(reg & 15);
  M8.modeRegister = int16_t((M8.topFunction << 4) | (M8.modeRegister & 0x0F));
  OutM8Mode();
}

void WriteM8Reg(int reg, uint8_t value) {
  SelectM8Reg(reg);
  pc::ports::OutByte(Port(kSatHuePort), value);
}

void SetM8Offset(int16_t value) {
  M8.offset = value;
  WriteM8Reg(kM8Offset, uint8_t(value));
}

void SetM8Gain(int16_t value) {
  M8.gain = value;
  WriteM8Reg(kM8Gain, uint8_t(value));
}

void SetM8InMap(int16_t value) {
  M8.inMap = int16_t(value & 7);
  WriteM8Reg(kM8Maps, uint8_t((M8.outMap << 4) | M8.inMap));
}

void SetM8OutMap(int16_t value) {
  M8.outMap = int16_t(value & 7);
  WriteM8Reg(kM8Maps, uint8_t(M8.inMap | (M8.outMap << 4)));
}

void SetM8Reg3(int16_t value) {
  M8.reg3Bits = int16_t(value & 3);
  WriteM8Reg(kM8Reg3, uint8_t((P.vcrOrCam << 6) | (M8.reg3Bits << 4)));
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
  return int16_t(previous * 257);
}

int WaitRaster() {
  uint16_t counter = Port(kModePort);
  int budget = kRasterBudget;
  while (ReadStable(counter) == 0 && budget > 0) --budget;
  while (budget > 0) {
    if (ReadStable(counter) <= 0) break;
    --budget;
  }
  return budget > 0 ? 0 : -1;
}

void LoadColorMap(const uint8_t* entries, int16_t outMap, int first, int last) {
  int count = std::clamp(last - first + 1, 0, 256);
  uint8_t red[256], green[256], blue[256];
  for (int i = 0; i < count; ++i) {
    blue[i] = entries[4 * i];
    green[i] = entries[4 * i + 1];
    red[i] = entries[4 * i + 2];
  }
  uint16_t data = Port(kSatHuePort);
  WriteM8Reg(kM8LutIndex, uint8_t(first));
  SelectM8Reg(kM8LutStart);
  int16_t inMap = M8.inMap;
  (void)WaitRaster();
  SetM8OutMap(outMap);
  SelectM8Reg(kM8LutRed);
  WritePortBytes(data, count, red);
  WriteM8Reg(kM8LutIndex, uint8_t(first));
  SelectM8Reg(kM8LutGreen);
  WritePortBytes(data, count, green);
  WriteM8Reg(kM8LutIndex, uint8_t(first));
  SelectM8Reg(kM8LutBlue);
  WritePortBytes(data, count, blue);
  SetM8InMap(inMap);
}

int LoadIdentityMap(int16_t outMap) {
  std::unique_ptr<uint8_t[]> ramp(new (std::nothrow) uint8_t[256]);
  if (!ramp) return -1;
  for (int i = 0; i < 256; ++i) ramp[size_t(i)] = uint8_t(i);
  WriteM8Reg(kM8LutIndex, 0);
  int16_t current = M8.outMap;
  if (outMap != current) {
    (void)WaitRaster();
    SetM8OutMap(outMap);
    SelectM8Reg(kM8LutAll);
  } else {
    SelectM8Reg(kM8LutAll);
    (void)WaitRaster();
  }
  WritePortBytes(Port(kSatHuePort), 256, ramp.get());
  SetM8OutMap(current);
  return 0;
}

int GraphInit(int16_t depth) {
  StoreStartValues(P, M8);
  int16_t wanted = depth;
  ReadPlyxaSet(wanted, P, M8);
  P.overscanOn = P.overscanAvail;
  if (ForcesBoardType(depth)) wanted = depth;

  P.ioSpace = 0x220;
  P.memoryAddress = 0xA000;
  if (!korv::PlyxaJumpers(P.ioSpace, P.memoryAddress)) {
    ProbeBoard(wanted, P.ioSpace, P.memoryAddress);
  } else if (wanted == -1) {
    wanted = DetectDepth(P.ioSpace, P.memoryAddress);
  }

  P.boardType = ForcesBoardType(wanted) ? wanted : int16_t(16);
  M8.present = P.boardType == -8 ? 1 : 0;
  SetGeometry();

  SetSaturation(P.saturation);
  SetHue(P.hue);
  SetContrast(P.contrast);
  SetModeReg(uint16_t((P.genLock << kModeGenLockShift) | kModeEnable));
  SetVCRConBit0(0);
  SetInterlace(P.interlace);
  InitDisplayRegs();
  SetOverscan(P.overscanOn);
  SetVerticalWindow();
  if (M8.present) {
    SetVCRorCam(P.vcrOrCam);
    SetM8Offset(M8.offset);
    SetM8Gain(M8.gain);
    SetM8InMap(M8.inMap);
    SetM8OutMap(M8.outMap);
    SetM8Reg3(M8.reg3Bits);
  }
  SetMask(0);
  SetRGBorCV(P.rgbOrCv);
  SetVCRorCam(P.vcrOrCam);
  SetVerticalPan(int16_t(256 - P.linesPerField));
  return WaitRaster() == -1 ? -1 : 0;
}

}  // namespace tgashow
