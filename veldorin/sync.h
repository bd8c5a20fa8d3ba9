// The two sync generators: the old one (active area and phases, a few word
// registers) and the new one (horizontal and vertical timing counters,
// blanking, burst gate and control words). Setters of whole new-generator
// registers keep only the register's width and write zeros above it.
#pragma once

#include <cstdint>

namespace korv::veldorin {

// ---- Old sync generator (0x00 to 0x16) ------------------------------------
void SetOldSyncHAS(int16_t value);  // whole word, unmasked; getters read bits 0-4
int16_t GetOldSyncHAS();
void SetOldSyncHAE(int16_t value);
int16_t GetOldSyncHAE();
void SetOldSyncVAS(int16_t value);
int16_t GetOldSyncVAS();
void SetOldSyncVAE(int16_t value);
int16_t GetOldSyncVAE();
void SetOldSyncHPS(int16_t value);
int16_t GetOldSyncHPS();
void SetOldSyncMR(int16_t value);  // value AND 3 as the whole byte
void SetOldSyncOHP(int16_t value);
int16_t GetOldSyncOHP();

// ---- New sync generator (0x40 to 0x53) ------------------------------------
void SetNewSyncVT(int16_t value);
int16_t GetNewSyncVT();
void SetNewSyncHT(int16_t value);
int16_t GetNewSyncHT();
void SetNewSyncVS(int16_t value);
int16_t GetNewSyncVS();
void SetNewSyncHS(int16_t value);
int16_t GetNewSyncHS();
void SetNewSyncHP(int16_t value);
int16_t GetNewSyncHP();
void SetNewSyncVBE(int16_t value);
int16_t GetNewSyncVBE();
void SetNewSyncHBS(int16_t value);
int16_t GetNewSyncHBS();
void SetNewSyncHBE(int16_t value);
int16_t GetNewSyncHBE();
void SetNewSyncVAS(int16_t value);
int16_t GetNewSyncVAS();
void SetNewSyncVAE(int16_t value);
int16_t GetNewSyncVAE();
void SetNewSyncHAS(int16_t value);
int16_t GetNewSyncHAS();
void SetNewSyncHAE(int16_t value);
int16_t GetNewSyncHAE();
void SetNewSyncBGHS(int16_t value);
int16_t GetNewSyncBGHS();
void SetNewSyncBGHW(int16_t value);
int16_t GetNewSyncBGHW();
void SetNewSyncSGC1(int16_t value);
int16_t GetNewSyncSGC1();
void SetNewSyncSDEL(int16_t value);
int16_t GetNewSyncSDEL();
void SetNewSyncBDEL(int16_t value);
int16_t GetNewSyncBDEL();
void SetNewSyncACTDEL(int16_t value);
int16_t GetNewSyncACTDEL();
void SetNewSyncNRRQ(int16_t value);
int16_t GetNewSyncNRRQ();
void SetNewSyncSGC2(int16_t value);
int16_t GetNewSyncSGC2();
void SetNewSyncOTPE(int16_t value);
int16_t GetNewSyncOTPE();
void SetNewSyncBGM(int16_t value);
int16_t GetNewSyncBGM();
void SetNewSyncNISF(int16_t value);
int16_t GetNewSyncNISF();
void SetNewSyncNSYNC(int16_t value);
int16_t GetNewSyncNSYNC();
void SetNewSyncVIDENB(int16_t value);
int16_t GetNewSyncVIDENB();
void SetNewSyncRFENB(int16_t value);
int16_t GetNewSyncRFENB();
void SetNewSyncSGENB(int16_t value);
int16_t GetNewSyncSGENB();
int16_t GetNewSyncSGStatus();
void SetNewSyncVC(int16_t value);
int16_t GetNewSyncVC();
void SetNewSyncHC(int16_t value);
int16_t GetNewSyncHC();
int16_t GetNewSyncHLF2();
int16_t GetNewSyncSGTest1();
int16_t GetNewSyncSGTest2();
int16_t GetNewSyncLCT();

// Programming from the records, old generator first; no waits, no checks.
void SetOldSyncRegisters();
void SetNewSynRegisters();

}  // namespace korv::veldorin
