// tgashow's board driver: one setter per register field (each keeps its
// shadow in the run's records), the indirect display and M8 registers, the
// lookup-table loads, the raster wait and GraphInit.
#pragma once

#include <cstdint>

#include "common/plyxa_ports.h"
#include "tgashow/plyxa_parameters.h"

namespace tgashow {

// The board's ports and mode bits, shared with dispsetup.
using korv::plyxa::kBankPort;
using korv::plyxa::kBorderPort;
using korv::plyxa::kControlPort;
using korv::plyxa::kMaskPort;
using korv::plyxa::kModeBit2;
using korv::plyxa::kModeEnable;
using korv::plyxa::kModeGenLockShift;
using korv::plyxa::kModePort;
using korv::plyxa::kSatHuePort;
using korv::plyxa::kVerticalPanPort;

// M8 registers.
inline constexpr int kM8Reg3 = 3;
inline constexpr int kM8Gain = 4;
inline constexpr int kM8Offset = 5;
inline constexpr int kM8Maps = 6;
inline constexpr int kM8LutIndex = 7;
inline constexpr int kM8LutRed = 8;
inline constexpr int kM8LutGreen = 9;
inline constexpr int kM8LutBlue = 10;
inline constexpr int kM8LutStart = 11;
inline constexpr int kM8LutAll = 12;
inline constexpr int16_t kM8OverscanOff = 1 << 3;  // M8 mode bit

// 0..255 once two successive reads agree; v * 257 when 20 more reads never did.
int16_t ReadStable(uint16_t port);
void WritePortBytes(uint16_t port, int count, const uint8_t* bytes);

// The board one run of tgashow drives: its two records, which start at the
// start values and shadow every register written, and a setter for each
// register field.
class BoardDriver {
 public:
  BoardDriver() { StoreStartValues(parameters, m8); }

  PlyxaParameterRecord parameters;
  M8RegisterRecord m8;

  void SetModeRegister(uint16_t value);
  void SetMask(uint16_t value);
  void SetPage(int16_t bank);
  void SetBorderColor(uint32_t color);
  void SetContrast(int16_t value);
  void SetRgbOrCv(int16_t value);
  void SetVcrOrCam(int16_t value);
  void SetVcrConBit0(int16_t value);
  void SetSaturation(int16_t value);
  void SetHue(int16_t value);
  void SetVerticalPan(int16_t value);
  void SetDisplayRegister(int index, uint16_t value);
  void SetInterlace(int16_t value);
  void SetHorizontal(int16_t a, int16_t b);
  void SetVertical(int16_t top, int16_t bottom);
  void InitDisplayRegisters();
  void SetOverscan(int16_t on);
  void SelectM8Register(int reg);
  void WriteM8Register(int reg, uint8_t value);
  void SetM8Offset(int16_t value);
  void SetM8Gain(int16_t value);
  void SetM8InMap(int16_t value);
  void SetM8OutMap(int16_t value);
  void SetM8Register3(int16_t value);

  // 0 once the raster counter has left 0 and come back to it, -1 when it never did.
  int WaitRaster();

  // Colour-map entries are 4 bytes: blue, green, red, unused.
  void LoadColorMap(const uint8_t* entries, int16_t outMap, int first, int last);
  int LoadIdentityMap(int16_t outMap);

  // depth: 8, 16, 24, 32 or -8 forces a board type; -1 takes it from PLYXASET
  // or from detection. 0, or -1 when the raster counter does not run.
  int GraphInit(int16_t depth);

 private:
  uint16_t Port(uint16_t offset) const;
  void OutControl();
  void OutM8Mode();
  void SetGeometry();
  void SetVerticalWindow();
};

}  // namespace tgashow
