// The PLYXA+ register access layer: sixteen 8-bit ports at ioBase plus an
// offset, a file of indirect registers behind the index port and the two
// data ports, and the field accessors built on them. No accessor keeps a
// register value: every field update reads the live register, merges and
// writes back.
#pragma once

#include <cstdint>

namespace korv::veldorin {

// Port offsets from ioBase; several ports mean one thing when written and
// another when read.
enum PortOffset : uint16_t {
  kBorderPort0 = 0x000,       // write: BORD0 (+1..+3 BORD1..BORD3); read: NewFLD, NewLS
  kStatusPort = 0x002,        // read: INTRSTAT, CTL
  kMask0ReadBack = 0x003,     // read: MASK0
  kMixerControlPort = 0x400,  // write: MIXON, CONT, RGB, VCR; read: LBNK
  kIndexPort = 0x401,         // write: indirect register index; read: SYNC
  kHueSatPort = 0x402,        // write: HUE, SAT; read: the control register
  kOldVstrtPort = 0x403,      // write: OldVSTRT
  kMask0Port = 0x800,         // write: MASK0; read: selects underscan
  kMask1Port = 0x801,
  kLbnkPort = 0x802,  // write: LBNK; read: selects overscan
  kHbnkPort = 0x803,
  kControlPort = 0xC00,   // write: the control register; read: ROWC
  kTapZoomPort = 0xC01,   // OldTAP, ZF, DM, GRAB, MS
  kDataLowPort = 0xC02,   // indirect data low byte; read: also OldFLD, OldLS
  kDataHighPort = 0xC03,  // indirect data high byte
};

// Control register bits.
inline constexpr uint8_t kControlMOD =
    0x40;  // port meaning of the legacy path; off for indirect access

// ---- Ports and indirect registers -----------------------------------------
uint8_t ReadPort(uint16_t offset);
void WritePort(uint16_t offset, int16_t value);  // the low byte

int16_t ReadByteIndirectReg(int16_t regNumber);
void WriteByteIndirectReg(int16_t regNumber, int16_t regValue);
int16_t ReadWordIndirectReg(int16_t regNumber);                  // high byte first
void WriteWordIndirectReg(int16_t regNumber, int16_t regValue);  // low byte first

// Field helpers of the accessors. Masked setters cut `value` to `width`
// bits; the unmasked ones shift it as it is, so higher bits spill into the
// neighbouring fields.
void SetByteField(int16_t regNumber, int shift, int width, int16_t value);
void SetByteFieldUnmasked(int16_t regNumber, int shift, int width, int16_t value);
int16_t GetByteField(int16_t regNumber, int shift, int width);
void SetWordField(int16_t regNumber, int shift, int width, int16_t value);
int16_t GetWordField(int16_t regNumber, int shift, int width);

// The indirect interface through the legacy port path (MOD on), and the
// reset of the sixteen direct ports.
void SetOldINAE();
void InitDirectRegisters();
void SetUnderScanMode();
void SetOverScanMode();

// ---- Direct-port fields ---------------------------------------------------
void SetBORD0(int16_t value);  // value x 15
void SetBORD1(int16_t value);
void SetBORD2(int16_t value);
void SetBORD3(int16_t value);
int16_t GetBORD0();
int16_t GetBORD1();
int16_t GetBORD2();
int16_t GetBORD3();
void SetMIXON(int16_t value);
int16_t GetMIXON();
void SetCONT(int16_t value);
int16_t GetCont();
void SetRGB(int16_t value);
int16_t GetRGB();
void SetVCR(int16_t value);
int16_t GetVCR();
void SetHUE(int16_t value);
int16_t GetHUE();
void SetSAT(int16_t value);
int16_t GetSAT();
void SetOldVSTRT(int16_t value);
int16_t GetOldVSTRT();
void SetMASK0(int16_t value);
int16_t GetMASK0();
void SetMASK1(int16_t value);
int16_t GetMASK1();
void SetLBNK(int16_t value);
int16_t GetLBNK();
void SetHBNK(int16_t value);
int16_t GetHBNK();
void SetMEM(int16_t value);
int16_t GetMEM();
void SetROW(int16_t value);
int16_t GetROW();
void SetNISF(int16_t value);
int16_t GetNISF();
void SetPM(int16_t value);
int16_t GetPM();
void SetMOD(int16_t value);
int16_t GetMOD();
void SetSYNC8(int16_t value);
int16_t GetSYNC8();
void SetOldTAP(int16_t value);
int16_t GetOldTAP();
void SetZF(int16_t value);
int16_t GetZF();
void SetDM(int16_t value);
int16_t GetDM();
void SetGRAB(int16_t value);
int16_t GetGRAB();
void SetMS(int16_t value);
int16_t GetMS();
int16_t GetNewFLD();
int16_t GetNewLS();
int16_t GetINTRSTAT();
int16_t GetCTL();
int16_t GetSYNC();
int16_t GetROWC();
int16_t GetOldFLD();
int16_t GetOldLS();

// ---- Video and memory control (indirect 0x80 to 0xC0) ---------------------
void SetTOP(int16_t value);
int16_t GetTop();
void SetBOT(int16_t value);
int16_t GetBOT();
void SetVSTRT(int16_t value);
int16_t GetVSTRT();
void SetVCT(int16_t value);
int16_t GetVCT();
void SetReg84(int16_t value);  // value AND 0x0F as the whole byte
void SetSCAN2(int16_t value);
int16_t GetSCAN2();
void SetINVODD(int16_t value);
int16_t GetINVODD();
void SetINVODDL(int16_t value);
int16_t GetINVODDL();
void SetT03(int16_t value);
int16_t GetT03();
void SetReg85(int16_t value);
int16_t GetReg85();
void SetReg90(int16_t value);
void SetPERM(int16_t value);  // 0 to 3 as they are, anything else as 1
int16_t GetPERM();
void SetBTY(int16_t value);
int16_t GetBTY();
void SetINAE(int16_t value);
int16_t GetINAE();
void SetPGSEL(int16_t value);
int16_t GetPGSEL();
void SetARBCLK(int16_t value);
int16_t GetARBCLK();
void SetINTRHL(int16_t value);
int16_t GetINTRHL();
void SetINTREN(int16_t value);
void SetRWS(int16_t value);
int16_t GetRWS();
void SetWWS(int16_t value);
int16_t GetWWS();
void SetIWS(int16_t value);
int16_t GetIWS();
void SetEEPRMCLK(int16_t value);  // the two-wire bus clock line
int16_t GetEEPRMCLK();
void SetEEPRMDATA(int16_t value);  // drives the two-wire bus data line
int16_t GetEEPROMDATA();           // the data line's level
void SetBYCAP(int16_t value);
int16_t GetBYCAP();
void SetHidReg(int16_t value);  // value AND 0x0F as the whole byte of 0x98
void SetTAP(int16_t value);
int16_t GetTAP();
void SetMCS16(int16_t value);
int16_t GetMCS16();
void SetMADR(int16_t value);
int16_t GetMADR();
void SetMAP(int16_t value);
int16_t GetMap();
void Set816(int16_t value);
int16_t Get816();
void SetBITC(int16_t value);
int16_t GetBITC();

// Programs the video and memory control registers from initVidinfo and
// returns the memory check's status (0 when the INI file suits the board).
int16_t SetNewVidRegisters();

}  // namespace korv::veldorin
