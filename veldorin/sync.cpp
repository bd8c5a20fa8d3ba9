#include "veldorin/sync.h"

#include "veldorin/records.h"
#include "veldorin/registers.h"

namespace korv::veldorin {
namespace {

enum SyncRegister : int16_t {
  kOldHAS = 0x00,
  kOldHAE = 0x01,
  kOldVAS = 0x02,
  kOldVAE = 0x03,
  kOldHPS = 0x08,
  kOldMR = 0x14,
  kOldOHP = 0x16,
  kNewVT = 0x40,
  kNewHT = 0x41,
  kNewSyncWidths = 0x42,  // VS and HS
  kNewHP = 0x43,
  kNewVBE = 0x44,
  kNewHBS = 0x45,
  kNewHBE = 0x46,
  kNewVAS = 0x47,
  kNewVAE = 0x48,
  kNewHAS = 0x49,
  kNewHAE = 0x4A,
  kNewBurstGate = 0x4B,  // BGHS and BGHW
  kNewSGC1 = 0x4C,
  kNewSGC2 = 0x4D,
  kNewSGStatus = 0x4E,
  kNewVC = 0x4F,
  kNewHC = 0x50,  // HC and the read-only HLF2
  kNewSGTest1 = 0x51,
  kNewSGTest2 = 0x52,
  kNewLCT = 0x53,
};

// The old generator's counters are five bits wide.
constexpr int kOldSyncWidth = 5;

int16_t Masked(int16_t value, int width) {
  return static_cast<int16_t>(static_cast<uint16_t>(value) & ((1u << width) - 1));
}

// A whole register of the new generator: the value cut to `width` bits.
void SetWhole(int16_t regNumber, int width, int16_t value) {
  WriteWordIndirectReg(regNumber, Masked(value, width));
}

// The low half of 0x42 and 0x4B holds a narrower field; its setter keeps the
// high byte and clears the rest of the low byte. The high-half fields keep
// the low byte and clear bits 14 and 15.
void SetLowHalfField(int16_t regNumber, int width, int16_t value) {
  auto old = static_cast<uint16_t>(ReadWordIndirectReg(regNumber));
  WriteWordIndirectReg(regNumber, static_cast<int16_t>((old & 0xFF00) | Masked(value, width)));
}

void SetHighHalfField(int16_t regNumber, int width, int16_t value) {
  auto old = static_cast<uint16_t>(ReadWordIndirectReg(regNumber));
  WriteWordIndirectReg(regNumber, static_cast<int16_t>((old & 0x00FF) | Masked(value, width) << 8));
}

}  // namespace

void SetOldSyncHAS(int16_t value) {
  WriteWordIndirectReg(kOldHAS, value);
}
int16_t GetOldSyncHAS() {
  return GetWordField(kOldHAS, 0, kOldSyncWidth);
}
void SetOldSyncHAE(int16_t value) {
  WriteWordIndirectReg(kOldHAE, value);
}
int16_t GetOldSyncHAE() {
  return GetWordField(kOldHAE, 0, kOldSyncWidth);
}
void SetOldSyncVAS(int16_t value) {
  WriteWordIndirectReg(kOldVAS, value);
}
int16_t GetOldSyncVAS() {
  return GetWordField(kOldVAS, 0, kOldSyncWidth);
}
void SetOldSyncVAE(int16_t value) {
  WriteWordIndirectReg(kOldVAE, value);
}
int16_t GetOldSyncVAE() {
  return GetWordField(kOldVAE, 0, kOldSyncWidth);
}
void SetOldSyncHPS(int16_t value) {
  WriteWordIndirectReg(kOldHPS, value);
}
int16_t GetOldSyncHPS() {
  return GetWordField(kOldHPS, 0, kOldSyncWidth);
}
void SetOldSyncMR(int16_t value) {
  WriteByteIndirectReg(kOldMR, value & 3);
}
void SetOldSyncOHP(int16_t value) {
  WriteWordIndirectReg(kOldOHP, value);
}
int16_t GetOldSyncOHP() {
  return GetWordField(kOldOHP, 0, kOldSyncWidth);
}

void SetNewSyncVT(int16_t value) {
  SetWhole(kNewVT, 11, value);
}
int16_t GetNewSyncVT() {
  return GetWordField(kNewVT, 0, 11);
}
void SetNewSyncHT(int16_t value) {
  SetWhole(kNewHT, 9, value);
}
int16_t GetNewSyncHT() {
  return GetWordField(kNewHT, 0, 9);
}
void SetNewSyncVS(int16_t value) {
  SetLowHalfField(kNewSyncWidths, 4, value);
}
int16_t GetNewSyncVS() {
  return GetWordField(kNewSyncWidths, 0, 4);
}
void SetNewSyncHS(int16_t value) {
  SetHighHalfField(kNewSyncWidths, 6, value);
}
int16_t GetNewSyncHS() {
  return GetWordField(kNewSyncWidths, 8, 6);
}
void SetNewSyncHP(int16_t value) {
  SetWhole(kNewHP, 10, value);
}
int16_t GetNewSyncHP() {
  return GetWordField(kNewHP, 0, 10);
}
void SetNewSyncVBE(int16_t value) {
  SetWhole(kNewVBE, 11, value);
}
int16_t GetNewSyncVBE() {
  return GetWordField(kNewVBE, 0, 11);
}
void SetNewSyncHBS(int16_t value) {
  SetWhole(kNewHBS, 10, value);
}
int16_t GetNewSyncHBS() {
  return GetWordField(kNewHBS, 0, 10);
}
void SetNewSyncHBE(int16_t value) {
  SetWhole(kNewHBE, 10, value);
}
int16_t GetNewSyncHBE() {
  return GetWordField(kNewHBE, 0, 10);
}
void SetNewSyncVAS(int16_t value) {
  SetWhole(kNewVAS, 11, value);
}
int16_t GetNewSyncVAS() {
  return GetWordField(kNewVAS, 0, 11);
}
void SetNewSyncVAE(int16_t value) {
  SetWhole(kNewVAE, 11, value);
}
int16_t GetNewSyncVAE() {
  return GetWordField(kNewVAE, 0, 11);
}
void SetNewSyncHAS(int16_t value) {
  SetWhole(kNewHAS, 10, value);
}
int16_t GetNewSyncHAS() {
  return GetWordField(kNewHAS, 0, 10);
}
void SetNewSyncHAE(int16_t value) {
  SetWhole(kNewHAE, 10, value);
}
int16_t GetNewSyncHAE() {
  return GetWordField(kNewHAE, 0, 10);
}
void SetNewSyncBGHS(int16_t value) {
  SetLowHalfField(kNewBurstGate, 7, value);
}
int16_t GetNewSyncBGHS() {
  return GetWordField(kNewBurstGate, 0, 7);
}
void SetNewSyncBGHW(int16_t value) {
  SetHighHalfField(kNewBurstGate, 6, value);
}
int16_t GetNewSyncBGHW() {
  return GetWordField(kNewBurstGate, 8, 6);
}

void SetNewSyncSGC1(int16_t value) {
  WriteWordIndirectReg(kNewSGC1, value);
}
int16_t GetNewSyncSGC1() {
  return ReadWordIndirectReg(kNewSGC1);
}
void SetNewSyncSDEL(int16_t value) {
  SetWordField(kNewSGC1, 0, 4, value);
}
int16_t GetNewSyncSDEL() {
  return GetWordField(kNewSGC1, 0, 4);
}
void SetNewSyncBDEL(int16_t value) {
  SetWordField(kNewSGC1, 4, 4, value);
}
int16_t GetNewSyncBDEL() {
  return GetWordField(kNewSGC1, 4, 4);
}
void SetNewSyncACTDEL(int16_t value) {
  SetWordField(kNewSGC1, 8, 1, value);
}
int16_t GetNewSyncACTDEL() {
  return GetWordField(kNewSGC1, 8, 1);
}
void SetNewSyncNRRQ(int16_t value) {
  SetWordField(kNewSGC1, 9, 1, value);
}
int16_t GetNewSyncNRRQ() {
  return GetWordField(kNewSGC1, 9, 1);
}

void SetNewSyncSGC2(int16_t value) {
  WriteWordIndirectReg(kNewSGC2, value);
}
int16_t GetNewSyncSGC2() {
  return ReadWordIndirectReg(kNewSGC2);
}
void SetNewSyncOTPE(int16_t value) {
  SetWordField(kNewSGC2, 0, 1, value);
}
int16_t GetNewSyncOTPE() {
  return GetWordField(kNewSGC2, 0, 1);
}
void SetNewSyncBGM(int16_t value) {
  SetWordField(kNewSGC2, 1, 1, value);
}
int16_t GetNewSyncBGM() {
  return GetWordField(kNewSGC2, 1, 1);
}
void SetNewSyncNISF(int16_t value) {
  SetWordField(kNewSGC2, 2, 2, value);
}
int16_t GetNewSyncNISF() {
  return GetWordField(kNewSGC2, 2, 2);
}
void SetNewSyncNSYNC(int16_t value) {
  SetWordField(kNewSGC2, 4, 1, value);
}
int16_t GetNewSyncNSYNC() {
  return GetWordField(kNewSGC2, 4, 1);
}
void SetNewSyncVIDENB(int16_t value) {
  SetWordField(kNewSGC2, 5, 1, value);
}
int16_t GetNewSyncVIDENB() {
  return GetWordField(kNewSGC2, 5, 1);
}
void SetNewSyncRFENB(int16_t value) {
  SetWordField(kNewSGC2, 6, 1, value);
}
int16_t GetNewSyncRFENB() {
  return GetWordField(kNewSGC2, 6, 1);
}
void SetNewSyncSGENB(int16_t value) {
  SetWordField(kNewSGC2, 7, 1, value);
}
int16_t GetNewSyncSGENB() {
  return GetWordField(kNewSGC2, 7, 1);
}

int16_t GetNewSyncSGStatus() {
  return GetWordField(kNewSGStatus, 0, 11);
}
void SetNewSyncVC(int16_t value) {
  SetWhole(kNewVC, 11, value);
}
int16_t GetNewSyncVC() {
  return GetWordField(kNewVC, 0, 11);
}
void SetNewSyncHC(int16_t value) {
  SetWhole(kNewHC, 9, value);
}
int16_t GetNewSyncHC() {
  return GetWordField(kNewHC, 0, 9);
}
int16_t GetNewSyncHLF2() {
  return GetWordField(kNewHC, 9, 1);
}
int16_t GetNewSyncSGTest1() {
  return GetWordField(kNewSGTest1, 0, 11);
}
int16_t GetNewSyncSGTest2() {
  return GetWordField(kNewSGTest2, 0, 11);
}
int16_t GetNewSyncLCT() {
  return GetWordField(kNewLCT, 0, 10);
}

void SetOldSyncRegisters() {
  const OldSyncParams& r = initOldSyncReg;
  SetOldSyncHAS(r.activeBorder.o.x);
  SetOldSyncHAE(r.activeBorder.o.y);
  SetOldSyncVAS(r.activeBorder.c.x);
  SetOldSyncVAE(r.activeBorder.c.y);
  SetOldSyncHPS(r.horiPreshift);
  SetOldSyncMR(r.modeReg);
  SetOldSyncOHP(r.horiPhase);
}

void SetNewSynRegisters() {
  const NewSyncParams& r = initNewSyncReg;
  SetNewSyncVT(r.vertTotal);
  SetNewSyncHT(r.horiTotal);
  SetNewSyncVS(r.vertSyncWidth);
  SetNewSyncHS(r.horiSyncWidth);
  SetNewSyncHP(r.horiPhase);
  SetNewSyncVBE(r.vertBlankEnd);
  SetNewSyncHBS(r.horiBlankStart);
  SetNewSyncHBE(r.horiBlankEnd);
  SetNewSyncVAS(r.vertActiveStart);
  SetNewSyncVAE(r.vertActiveEnd);
  SetNewSyncHAS(r.horiActiveStart);
  SetNewSyncHAE(r.horiActiveEnd);
  SetNewSyncBGHS(r.burstGateStart);
  SetNewSyncBGHW(r.burstGateWidth);
  SetNewSyncSGC1(r.syncControl1);
  SetNewSyncSGC2(r.syncControl2);
}

}  // namespace korv::veldorin
