#include "veldorin/genlock_mixer.h"

#include "veldorin/records.h"
#include "veldorin/registers.h"

namespace korv::veldorin {
namespace {

enum GenlockRegister : int16_t {
  kGenlockRT = 0x20,
  kGenlockModes = 0x21,  // VPM, FD and the read-only FC
  kGenlockRC = 0x22,
  kGenlockFlags = 0x23,
};

enum MixerRegister : int16_t {
  kRegWR10 = 0xD0,
  kRegCOMP0 = 0xD1,
  kRegCOMP1 = 0xD2,
  kRegCOMP2 = 0xD3,
  kRegBtCommand = 0xDE,
  kRegBORD0 = 0xE0,
  kRegBORD1 = 0xE1,
  kRegBORD2 = 0xE2,
  kRegBORD3 = 0xE3,
  kRegMixControl = 0xE4,
  kRegLEV1 = 0xE5,
  kRegHueSat = 0xE6,
  kRegLevel2 = 0xE7,
  kRegModes = 0xE8,
  kRegAlpha = 0xE9,
  kRegOverlay = 0xEA,
  kRegLive = 0xEB,
  kRegZero = 0xEC,
  kRegOVZ = 0xED,
  kRegOVF = 0xEE,
  kRegBC = 0xEF,
};

}  // namespace

void SetGenlockRT(int16_t value) {
  WriteWordIndirectReg(kGenlockRT, value);
}
int16_t GetGenlockRT() {
  return GetWordField(kGenlockRT, 0, 7);
}
void SetGenlockVPM(int16_t value) {
  SetByteField(kGenlockModes, 0, 1, value);
}
int16_t GetGenlockVPM() {
  return GetByteField(kGenlockModes, 0, 1);
}
void SetGenlockFD(int16_t value) {
  SetByteField(kGenlockModes, 1, 2, value);
}
int16_t GetGenlockFD() {
  return GetByteField(kGenlockModes, 1, 2);
}
int16_t GetGenlockFC() {
  return GetByteField(kGenlockModes, 3, 3);
}
void SetGenlockRC(int16_t value) {
  WriteWordIndirectReg(kGenlockRC, value);
}
int16_t GetGenlockRC() {
  return GetWordField(kGenlockRC, 0, 7);
}
void SetGenlockEQRT(int16_t value) {
  SetWordField(kGenlockFlags, 0, 1, value);
}
int16_t GetGenlockEQRT() {
  return GetWordField(kGenlockFlags, 0, 1);
}
void SetGenlockEQ14(int16_t value) {
  SetWordField(kGenlockFlags, 1, 1, value);
}
int16_t GetGenlockEQ14() {
  return GetWordField(kGenlockFlags, 1, 1);
}
void SetGenlockEQ34(int16_t value) {
  SetWordField(kGenlockFlags, 2, 1, value);
}
int16_t GetGenlockEQ34() {
  return GetWordField(kGenlockFlags, 2, 1);
}
void SetGenlockEVP(int16_t value) {
  SetWordField(kGenlockFlags, 3, 1, value);
}
int16_t GetGenlockEVP() {
  return GetWordField(kGenlockFlags, 3, 1);
}
void SetGenlockEFI(int16_t value) {
  SetWordField(kGenlockFlags, 4, 1, value);
}
int16_t GetGenlockEFI() {
  return GetWordField(kGenlockFlags, 4, 1);
}
void SetGenlockOFI(int16_t value) {
  SetWordField(kGenlockFlags, 5, 1, value);
}
int16_t GetGenlockOFI() {
  return GetWordField(kGenlockFlags, 5, 1);
}
void SetGenlockFI(int16_t value) {
  SetWordField(kGenlockFlags, 6, 1, value);
}
int16_t GetGenlockFI() {
  return GetWordField(kGenlockFlags, 6, 1);
}
void SetGenlockXFI(int16_t value) {
  SetWordField(kGenlockFlags, 7, 1, value);
}
int16_t GetGenlockXFI() {
  return GetWordField(kGenlockFlags, 7, 1);
}
void SetGenlockVPR(int16_t value) {
  SetWordField(kGenlockFlags, 8, 1, value);
}
int16_t GetGenlockVPR() {
  return GetWordField(kGenlockFlags, 8, 1);
}
void SetGenlockEQ7(int16_t value) {
  SetWordField(kGenlockFlags, 9, 1, value);
}
int16_t GetGenlockEQ7() {
  return GetWordField(kGenlockFlags, 9, 1);
}

void SetMixerWR10(int16_t value) {
  WriteByteIndirectReg(kRegWR10, value);
}
int16_t GetMixerWR10() {
  return ReadByteIndirectReg(kRegWR10);
}
void SetMixerCOMP0(int16_t value) {
  WriteByteIndirectReg(kRegCOMP0, value);
}
int16_t GetMixerCOMP0() {
  return ReadByteIndirectReg(kRegCOMP0);
}
void SetMixerCOMP1(int16_t value) {
  WriteByteIndirectReg(kRegCOMP1, value);
}
int16_t GetMixerCOMP1() {
  return ReadByteIndirectReg(kRegCOMP1);
}
void SetMixerCOMP2(int16_t value) {
  WriteByteIndirectReg(kRegCOMP2, value);
}
int16_t GetMixerCOMP2() {
  return ReadByteIndirectReg(kRegCOMP2);
}
void SetMixerBORD0(int16_t value) {
  WriteByteIndirectReg(kRegBORD0, value);
}
int16_t GetMixerBORD0() {
  return ReadByteIndirectReg(kRegBORD0);
}
void SetMixerBORD1(int16_t value) {
  WriteByteIndirectReg(kRegBORD1, value);
}
int16_t GetMixerBORD1() {
  return ReadByteIndirectReg(kRegBORD1);
}
void SetMixerBORD2(int16_t value) {
  WriteByteIndirectReg(kRegBORD2, value);
}
int16_t GetMixerBORD2() {
  return ReadByteIndirectReg(kRegBORD2);
}
void SetMixerBORD3(int16_t value) {
  WriteByteIndirectReg(kRegBORD3, value);
}
int16_t GetMixerBORD3() {
  return ReadByteIndirectReg(kRegBORD3);
}
void SetMixerMIXON(int16_t value) {
  SetByteField(kRegMixControl, 0, 1, value);
}
int16_t GetMixerMIXON() {
  return GetByteField(kRegMixControl, 0, 1);
}
void SetMixerCONT(int16_t value) {
  SetByteField(kRegMixControl, 1, 5, value);
}
int16_t GetMixerCONT() {
  return GetByteField(kRegMixControl, 1, 5);
}
void SetMixerRGB(int16_t value) {
  SetByteField(kRegMixControl, 6, 1, value);
}
int16_t GetMixerRGB() {
  return GetByteField(kRegMixControl, 6, 1);
}
void SetMixerLEV1(int16_t value) {
  WriteByteIndirectReg(kRegLEV1, value);
}
int16_t GetMixerLEV1() {
  return ReadByteIndirectReg(kRegLEV1);
}
void SetMixerHUE(int16_t value) {
  SetByteField(kRegHueSat, 0, 5, value);
}
int16_t GetMixerHUE() {
  return GetByteField(kRegHueSat, 0, 5);
}
void SetMixerSAT(int16_t value) {
  SetByteField(kRegHueSat, 5, 3, value);
}
int16_t GetMixerSAT() {
  return GetByteField(kRegHueSat, 5, 3);
}
void SetMixerLEV2(int16_t value) {
  SetByteField(kRegLevel2, 0, 7, value);
}
int16_t GetMixerLEV2() {
  return GetByteField(kRegLevel2, 0, 7);
}
void SetMixerSVHS(int16_t value) {
  SetByteField(kRegLevel2, 7, 1, value);
}
int16_t GetMixerSVHS() {
  return GetByteField(kRegLevel2, 7, 1);
}
void SetMixerDM(int16_t value) {
  SetByteField(kRegModes, 0, 2, value);
}
int16_t GetMixerDM() {
  return GetByteField(kRegModes, 0, 2);
}
void SetMixerD8S(int16_t value) {
  SetByteField(kRegModes, 2, 2, value);
}
int16_t GetMixerD8S() {
  return GetByteField(kRegModes, 2, 2);
}
void SetMixerCM(int16_t value) {
  SetByteField(kRegModes, 4, 3, value);
}
int16_t GetMixerCM() {
  return GetByteField(kRegModes, 4, 3);
}
void SetMixerABYP(int16_t value) {
  SetByteField(kRegModes, 7, 1, value);
}
int16_t GetMixerABYP() {
  return GetByteField(kRegModes, 7, 1);
}
void SetMixerAAOD(int16_t value) {
  SetByteField(kRegAlpha, 0, 1, value);
}
int16_t GetMixerAAOD() {
  return GetByteField(kRegAlpha, 0, 1);
}
void SetMixerAAOL(int16_t value) {
  SetByteField(kRegAlpha, 1, 1, value);
}
int16_t GetMixerAAOL() {
  return GetByteField(kRegAlpha, 1, 1);
}
void SetMixerAAOA(int16_t value) {
  SetByteField(kRegAlpha, 2, 1, value);
}
int16_t GetMixerAAOA() {
  return GetByteField(kRegAlpha, 2, 1);
}
void SetMixerLUBYS(int16_t value) {
  SetByteField(kRegAlpha, 3, 2, value);
}
int16_t GetMixerLUBYS() {
  return GetByteField(kRegAlpha, 3, 2);
}
void SetMixerALPHA78(int16_t value) {
  SetByteField(kRegAlpha, 5, 1, value);
}
int16_t GetMixerALPHA78() {
  return GetByteField(kRegAlpha, 5, 1);
}
// ASH is the single bit 6 of 0xE9, so 0 clears it and 1 sets it.
void SetMixerASH(int16_t value) {
  SetByteField(kRegAlpha, 6, 1, value);
}
int16_t GetMixerASH() {
  return GetByteField(kRegAlpha, 6, 1);
}
void SetMixerOVLS(int16_t value) {
  SetByteField(kRegOverlay, 0, 2, value);
}
int16_t GetMixerOVLS() {
  return GetByteField(kRegOverlay, 0, 2);
}
void SetMixerOVLINV(int16_t value) {
  SetByteField(kRegOverlay, 2, 1, value);
}
int16_t GetMixerOVLINV() {
  return GetByteField(kRegOverlay, 2, 1);
}
void SetMixerALPHAINV(int16_t value) {
  SetByteField(kRegOverlay, 3, 1, value);
}
int16_t GetMixerALPHAINV() {
  return GetByteField(kRegOverlay, 3, 1);
}
void SetMixerRECAPT(int16_t value) {
  SetByteField(kRegOverlay, 4, 1, value);
}
int16_t GetMixerRECAPT() {
  return GetByteField(kRegOverlay, 4, 1);
}
void SetMixerEXTALPHA(int16_t value) {
  SetByteField(kRegOverlay, 5, 1, value);
}
int16_t GetMixerEXTALPHA() {
  return GetByteField(kRegOverlay, 5, 1);
}
void SetMixerSHADBR(int16_t value) {
  SetByteField(kRegOverlay, 6, 1, value);
}
int16_t GetMixerSHADBR() {
  return GetByteField(kRegOverlay, 6, 1);
}
void SetMixerSHADON(int16_t value) {
  SetByteField(kRegOverlay, 7, 1, value);
}
int16_t GetMixerSHADON() {
  return GetByteField(kRegOverlay, 7, 1);
}
void SetMixerDAC(int16_t value) {
  SetByteField(kRegLive, 0, 3, value);
}
int16_t GetMixerDAC() {
  return GetByteField(kRegLive, 0, 3);
}
void SetMixerLSW(int16_t value) {
  SetByteField(kRegLive, 3, 1, value);
}
int16_t GetMixerLSW() {
  return GetByteField(kRegLive, 3, 1);
}
void SetMixerLS(int16_t value) {
  SetByteField(kRegLive, 4, 1, value);
}
int16_t GetMixerLS() {
  return GetByteField(kRegLive, 4, 1);
}
void SetMixerLIVE8(int16_t value) {
  SetByteField(kRegLive, 5, 1, value);
}
int16_t GetMixerLIVE8() {
  return GetByteField(kRegLive, 5, 1);
}
void SetMixerFGP(int16_t value) {
  SetByteField(kRegLive, 6, 2, value);
}
int16_t GetMixerFGP() {
  return GetByteField(kRegLive, 6, 2);
}
void SetMixerZEROBLUE(int16_t value) {
  SetByteField(kRegZero, 0, 1, value);
}
int16_t GetMixerZEROBLUE() {
  return GetByteField(kRegZero, 0, 1);
}
void SetMixerZERORED(int16_t value) {
  SetByteField(kRegZero, 1, 1, value);
}
int16_t GetMixerZERORED() {
  return GetByteField(kRegZero, 1, 1);
}
void SetMixerCOVLZERO(int16_t value) {
  SetByteField(kRegZero, 2, 1, value);
}
int16_t GetMixerCOVLZERO() {
  return GetByteField(kRegZero, 2, 1);
}
void SetMixerRSHFT(int16_t value) {
  SetByteField(kRegZero, 3, 1, value);
}
int16_t GetMixerRSHFT() {
  return GetByteField(kRegZero, 3, 1);
}
void SetMixerNOTB(int16_t value) {
  SetByteField(kRegZero, 4, 2, value);
}
int16_t GetMixerNOTB() {
  return GetByteField(kRegZero, 4, 2);
}
void SetMixerREDSRC(int16_t value) {
  SetByteField(kRegZero, 6, 1, value);
}
int16_t GetMixerREDSRC() {
  return GetByteField(kRegZero, 6, 1);
}
void SetMixerLVINV(int16_t value) {
  SetByteField(kRegZero, 7, 1, value);
}
int16_t GetMixerLVINV() {
  return GetByteField(kRegZero, 7, 1);
}
void SetMixerOVZ(int16_t value) {
  WriteByteIndirectReg(kRegOVZ, value);
}
int16_t GetMixerOVZ() {
  return ReadByteIndirectReg(kRegOVZ);
}
void SetMixerOVF(int16_t value) {
  WriteByteIndirectReg(kRegOVF, value);
}
int16_t GetMixerOVF() {
  return ReadByteIndirectReg(kRegOVF);
}
void SetMixerBC(int16_t value) {
  WriteByteIndirectReg(kRegBC, value & 0x0F);
}
int16_t GetMixerBC() {
  return GetByteField(kRegBC, 0, 4);
}
void SetMixerDACENABLE(int16_t value) {
  SetByteField(kRegBtCommand, 3, 1, value);
}
int16_t GetMixerDACENABLE() {
  return GetByteField(kRegBtCommand, 3, 1);
}

void SetGenlockRegisters() {
  SetGenlockRT(initGenlockReg.refTotal);
  SetGenlockVPM(initGenlockReg.vertPerloadMode);
  SetGenlockFD(initGenlockReg.fldDetector);
}

void SetMixerRegisters() {
  const MixerParams& m = initMixerReg;
  SetMixerBORD0(m.mixerBORD0);
  SetMixerBORD1(m.mixerBORD1);
  SetMixerBORD2(m.mixerBORD2);
  SetMixerBORD3(m.mixerBORD3);
  SetMixerMIXON(m.mixerMIXON);
  SetMixerCONT(m.mixerCONT);
  SetMixerRGB(m.mixerRGB);
  SetMixerLEV1(m.mixerLEV1);
  SetMixerHUE(m.mixerHUE);
  SetMixerSAT(m.mixerSAT);
  SetMixerLEV2(m.mixerLEV2);
  SetMixerSVHS(m.mixerSVHS);
  SetMixerDM(m.mixerDM);
  SetMixerD8S(m.mixerDBS);
  SetMixerCM(static_cast<int16_t>((m.mixerCM2 & 1) * 4 + (m.mixerCM1 & 1) * 2 + (m.mixerCM0 & 1)));
  SetMixerABYP(m.mixerABYP);
  SetMixerAAOD(m.mixerAAOD);
  SetMixerAAOL(m.mixerAAOL);
  SetMixerAAOA(m.mixerAAOA);
  SetMixerLUBYS(m.mixerLUBYS);
  SetMixerALPHA78(m.mixerALPHA78);
  SetMixerASH(m.mixerASH);
  SetMixerOVLS(m.mixerOVLS);
  SetMixerOVLINV(m.mixerOVLINV);
  SetMixerALPHAINV(m.mixerALPHAINV);
  SetMixerRECAPT(m.mixerRECAPT);
  SetMixerEXTALPHA(m.mixerEXTALPHA);
  SetMixerSHADBR(m.mixerSHADBR);
  SetMixerSHADON(m.mixerSHADON);
  SetMixerLSW(m.mixerLSW);
  SetMixerLS(m.mixerLS);
  SetMixerLIVE8(m.mixerLIVE8);
  SetMixerFGP(m.mixerFGP);
  SetMixerZEROBLUE(m.mixerZEROB);
  SetMixerZERORED(m.mixerZEROR);
  SetMixerCOVLZERO(m.mixerCOVLZERO);
  SetMixerRSHFT(m.mixerRSHFT);
  SetMixerNOTB(m.mixerNOTB);
  SetMixerREDSRC(m.mixerREDSRC);
  SetMixerLVINV(m.mixerLVINV);
  SetMixerOVZ(m.mixerOVZ);
  SetMixerOVF(m.mixerOVF);
  SetMixerBC(m.mixerBC);
  // Only VOS is cut to its width; a larger value of another term spills
  // into the bits above it.
  SetMixerWR10(static_cast<int16_t>(m.mixerADIF * 128 + m.mixerCAPTPIPE * 64 + m.mixerMIXLOCK * 32 +
                                    (m.mixerVOS & 3) * 8 + m.mixerOVLS2 * 4 + m.mixerVXP * 2 +
                                    m.mixer1024));
  SetMixerCOMP0(m.mixerCOMP0);
  SetMixerCOMP1(m.mixerCOMP1);
  SetMixerCOMP2(m.mixerCOMP2);
}

}  // namespace korv::veldorin
