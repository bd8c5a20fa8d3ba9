// What tgashow knows about the board: the parameter record, the M8 record,
// their start values, and the PLYXASET variable that adjusts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tgashow {

inline constexpr int kDisplayRegisterCount = 22;

struct PlyxaParameterRecord {
  uint16_t MemoryAddress;  // segment of the 32 KB frame window
  uint16_t IOSpace;        // I/O base of the board
  int16_t BytesPerPixel;
  int16_t RowsPerBank;
  int16_t MaxBank;
  int16_t PixelShift;
  uint16_t ModeRegister;
  uint16_t Mask;
  int16_t PageMode;
  int16_t PageLower;  // bank last selected; -1 (0xFFFF) for none yet
  int16_t PageUpper;
  uint16_t VCRCon;
  uint16_t SatHue;
  uint32_t BorderColor;
  int16_t VerticalPan;
  int16_t PanXOrig;
  int16_t PanYOrig;
  int16_t BoardType;  // 8, 16, 24, 32, -8 (8-bit with M8), -1 while unsettled
  int16_t Xoffset;
  int16_t Yoffset;
  int16_t LinesPerField;
  int16_t Interlace;
  int16_t GenLock;
  int16_t Contrast;
  int16_t Hue;
  int16_t Saturation;
  int16_t RGBorCV;
  int16_t VCRorCam;
  int16_t OverscanAvail;
  int16_t OverscanOn;
  int16_t DisplayRegisters[kDisplayRegisterCount];
};

struct M8RegisterRecord {
  int16_t Present;
  int16_t Offset;
  int16_t Gain;
  int16_t Reg3Bits;
  int16_t ModeRegister;  // high nibble: selected M8 register; low nibble: mode bits
  int16_t InMap;
  int16_t OutMap;
  int16_t LoopThrough;
  int16_t TopFunction;
  int16_t CGAInterlace;
};

// The program's two records, alive for its whole run.
extern PlyxaParameterRecord PlyxaParameters;
extern M8RegisterRecord M8Registers;

void StoreStartValues(PlyxaParameterRecord& parameters, M8RegisterRecord& m8);

// Applies the keys of PLYXASET; an unset variable changes nothing.
void ReadPlyxaSet(int16_t& wantedDepth, PlyxaParameterRecord& parameters, M8RegisterRecord& m8);
// The same on a given value, so the keys can be applied without the environment.
void ApplyPlyxaSet(std::string_view value, int16_t& wantedDepth, PlyxaParameterRecord& parameters,
                   M8RegisterRecord& m8);

// The number after a key letter at `start`; `end` is just after it, equal to
// `start` when no number follows.
int16_t ParseKeyNumber(std::string_view text, size_t start, size_t& end);

}  // namespace tgashow
