// The records veldorin fills once, from the PLYXA variable, the INI file and
// the board's EEPROM, and then writes to the hardware. Every record is one
// static instance, all zero when a run starts.
#pragma once

#include <array>
#include <cstdint>

namespace korv::veldorin {

struct point {
  int16_t x;
  int16_t y;
};

struct rect {
  point o;
  point c;
};

struct BoardConfig {
  rect border;
  rect videoRequest;
  rect horzPreshift;
  rect memRef;
  int16_t rClkLeft, rClkRight;
  point preload;
  int16_t interlace, vertStart, mode, plyxaTop;
  int32_t borderColor;
  uint16_t ioBase;  // every port of the board is ioBase plus an offset
  uint16_t memLoc;  // real-mode segment of the memory window
  int16_t saturation, contrast, hue, srcSelect, vcr, plyxaType;
  uint16_t mask;
  int16_t linesPerField, expander, inOffset, inGain, keySourceSel, lutSelect, mapMode;
};

struct OldSyncParams {
  rect activeBorder;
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

struct VidParams {
  int16_t vidOldVSTRT, vidPERM, vidBTY, vidOLDPGSEL, vidRWS, vidWWS, vidIWS, vidBYCAP, vidHIDREG,
      vidNINT, vidINVODDL, vidINVODD, vidCKM, vidMS16, vidORIG, vidDALE, vidTOP, vidBOT,
      vidNewVSTRT, vidBITC, vidNTAP, vidMCS16, vidMADR, vidMAP, vidMEM816;
};

struct BrookTreeParams {
  int16_t btWRMODE, btCOLOR, btMASK, btRDMODE, btOVWRMODE, btOVREG, btCMDREG, btOVRDMODE;
};

struct EepromParams {
  uint8_t eepromHeader[32];  // the first 17 bytes are the board signature
  uint8_t eepromManufacture[16];
  uint8_t eepromBoardVersion[2];
  uint8_t eepromECR[3];
  uint8_t eepromVRAM[2];
  uint8_t eepromDateMan[9];
  uint8_t eepromDateTest[9];
  uint8_t eepromEncoder[3];
  uint8_t eepromInitials[3];
  int16_t eepromDac1[8];  // calibration of analog DAC 0x48, channels 0 to 7
  int16_t eepromDac2[8];  // calibration of analog DAC 0x4C
  int16_t eepromPLL[4];   // subcarrier PLL load bytes
  uint8_t eepromSerialNumber[16];
  int16_t eepromPE[2];  // low and high byte of the memory-configuration word
};

extern BoardConfig plyxaPlusInfo;
extern OldSyncParams initOldSyncReg;
extern GenlockParams initGenlockReg;
extern NewSyncParams initNewSyncReg;
extern MixerParams initMixerReg;
extern VidParams initVidinfo;
extern BrookTreeParams initBrookTree;
extern int16_t plyxaVGAMode[8];  // 0 and 1 switch DAC 0x4C channels 6 and 7
extern int16_t Dac5data[8];      // 0 switches DAC 0x4C channel 5
extern EepromParams initEEPROM;

extern int16_t memoryConfig;  // the byte of indirect register 0xC0
extern int16_t indirRegPE;    // memory-configuration code of the board, -1 if unknown
inline constexpr int kDataBufferSlots = 150;
extern int16_t dataBuffer[kDataBufferSlots];
extern int16_t bufferPos;
extern int16_t modAutoexecFlag;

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
extern const std::array<const char*, 8> errorMessage;

// Every record back to zero, as at the start of a run.
void ResetRecords();

}  // namespace korv::veldorin
