// The records veldorin fills once per run, from the PLYXA variable, the INI
// file and the board's EEPROM, and then writes to the hardware. A run owns
// one Records value, all zero when it starts, and hands it down.
#pragma once

#include <array>
#include <cstdint>

namespace korv::veldorin {

struct Point {
  int16_t x;
  int16_t y;
};

struct Rect {
  Point o;
  Point c;
};

struct BoardConfig {
  Rect border;
  Rect videoRequest;
  Rect horzPreshift;
  Rect memRef;
  int16_t rClkLeft, rClkRight;
  Point preload;
  int16_t interlace, vertStart, mode, plyxaTop;
  int32_t borderColor;
  uint16_t ioBase;  // every port of the board is ioBase plus an offset
  uint16_t memLoc;  // real-mode segment of the memory window
  int16_t saturation, contrast, hue, srcSelect, vcr, plyxaType;
  uint16_t mask;
  int16_t linesPerField, expander, inOffset, inGain, keySourceSel, lutSelect, mapMode;
};

struct OldSyncParams {
  Rect activeBorder;
  int16_t horiPreshift;
  int16_t modeReg;
  int16_t horiPhase;
};

struct GenlockParams {
  int16_t refTotal;
  int16_t fldDetector;
  int16_t vertPerloadMode;
};

struct NewSyncParams {
  int16_t vertTotal, horiTotal, vertSyncWidth, horiSyncWidth, horiPhase, vertBlankEnd,
      horiBlankStart, horiBlankEnd, vertActiveStart, vertActiveEnd, horiActiveStart, horiActiveEnd,
      burstGateStart, burstGateWidth, syncControl1, syncControl2;
};

// The values of the INI file's mixer section, named after their fields.
struct MixerParams {
  int16_t mixerBORD0, mixerBORD1, mixerBORD2, mixerBORD3, mixerMIXON, mixerCONT, mixerRGB,
      mixerLEV1, mixerHUE, mixerSAT, mixerLEV2, mixerSVHS, mixerDM, mixerDBS, mixerCM0, mixerCM1,
      mixerCM2, mixerABYP, mixerAAOD, mixerAAOL, mixerAAOA, mixerLUBYS, mixerALPHA78, mixerASH,
      mixerOVLS, mixerOVLINV, mixerALPHAINV, mixerRECAPT, mixerEXTALPHA, mixerSHADBR, mixerSHADON,
      mixerLSW, mixerLS, mixerLIVE8, mixerFGP, mixerZEROB, mixerZEROR, mixerCOVLZERO, mixerRSHFT,
      mixerNOTB, mixerREDSRC, mixerLVINV, mixerOVZ, mixerOVF, mixerBC, mixer1024, mixerVXP,
      mixerOVLS2, mixerVOS, mixerMIXLOCK, mixerCAPTPIPE, mixerADIF, mixerCOMP0, mixerCOMP1,
      mixerCOMP2;
};

// The values of the video and memory control section, named after their
// fields.
struct VidParams {
  int16_t vidOldVSTRT, vidPERM, vidBTY, vidOLDPGSEL, vidRWS, vidWWS, vidIWS, vidBYCAP, vidHIDREG,
      vidNINT, vidINVODDL, vidINVODD, vidCKM, vidMS16, vidORIG, vidDALE, vidTOP, vidBOT,
      vidNewVSTRT, vidBITC, vidNTAP, vidMCS16, vidMADR, vidMAP, vidMEM816;
};

// The RAMDAC's eight registers.
struct RamdacParams {
  int16_t btWRMODE, btCOLOR, btMASK, btRDMODE, btOVWRMODE, btOVREG, btCMDREG, btOVRDMODE;
};

struct EepromParams {
  uint8_t header[32];  // the first 17 bytes are the board signature
  uint8_t manufacture[16];
  uint8_t boardVersion[2];
  uint8_t ecr[3];
  uint8_t vram[2];
  uint8_t dateMan[9];
  uint8_t dateTest[9];
  uint8_t encoder[3];
  uint8_t initials[3];
  int16_t dac1[8];  // calibration of analog DAC 0x48, channels 0 to 7
  int16_t dac2[8];  // calibration of analog DAC 0x4C
  int16_t pll[4];   // subcarrier PLL load bytes
  uint8_t serialNumber[16];
  int16_t pe[2];  // low and high byte of the memory-configuration word
};

inline constexpr int kDataBufferSlots = 150;

struct Records {
  BoardConfig board;
  OldSyncParams oldSync;
  GenlockParams genlock;
  NewSyncParams newSync;
  MixerParams mixer;
  VidParams video;
  RamdacParams ramdac;
  int16_t vgaMode[8];  // 0 and 1 switch DAC 0x4C channels 6 and 7
  int16_t dac5[8];     // 0 switches DAC 0x4C channel 5
  EepromParams eeprom;

  int16_t memoryConfig;                  // the byte of indirect register 0xC0
  int16_t memoryCode;                    // memory-configuration code of the board, -1 if unknown
  int16_t dataBuffer[kDataBufferSlots];  // the INI file's values in file order
  int16_t bufferPos;                     // the next slot a distributor takes
  bool printAdvice;                      // the AUTOEXEC.BAT lines after a good run
};

// The message table, printed with "%s"; the texts carry their own line ends.
enum MessageSlot {
  kIncorrectSyntax = 0,
  kBoardNotFound = 1,
  kNonStandardMemory = 2,
  kIniNotCompatible = 3,
  kRerunWithT16 = 4,
  kRerunWithT16Too = 5,
  kRerunWithT16OrT24 = 6,
};
extern const std::array<const char*, 8> kMessages;

}  // namespace korv::veldorin
