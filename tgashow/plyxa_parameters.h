// What tgashow knows about the board: the parameter record, the M8 record,
// their start values, and the PLYXASET variable that adjusts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tgashow {

inline constexpr int kDisplayRegisterCount = 22;

struct PlyxaParameterRecord {
  uint16_t segment;  // where the 32 KB frame window sits
  uint16_t ioBase;
  int16_t bytesPerPixel;
  int16_t rowsPerBank;
  int16_t maxBank;
  int16_t pixelShift;
  uint16_t modeRegister;
  uint16_t mask;
  int16_t pageMode;
  int16_t pageLower;  // bank last selected; -1 (0xFFFF) for none yet
  int16_t pageUpper;
  uint16_t vcrCon;
  uint16_t satHue;
  uint32_t borderColor;
  int16_t verticalPan;
  int16_t panXOrigin;
  int16_t panYOrigin;
  int16_t boardType;  // 8, 16, 24, 32, -8 (8-bit with M8), -1 while unsettled
  int16_t xOffset;
  int16_t yOffset;
  int16_t linesPerField;
  int16_t interlace;
  int16_t genLock;
  int16_t contrast;
  int16_t hue;
  int16_t saturation;
  int16_t rgbOrCv;
  int16_t vcrOrCam;
  int16_t overscanAvail;
  int16_t overscanOn;
  int16_t displayRegisters[kDisplayRegisterCount];
};

struct M8RegisterRecord {
  int16_t present;
  int16_t offset;
  int16_t gain;
  int16_t reg3Bits;
  int16_t modeRegister;  // high nibble: selected M8 register; low nibble: mode bits
  int16_t inMap;
  int16_t outMap;
  int16_t loopThrough;
  int16_t topFunction;
  int16_t cgaInterlace;
};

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
