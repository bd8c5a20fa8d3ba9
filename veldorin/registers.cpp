#include "veldorin/registers.h"

#include "pc/ports/bus.h"
#include "veldorin/records.h"
#include "veldorin/veldorin.h"

namespace korv::veldorin {
namespace {

// Indirect registers of the video and memory control block.
enum VideoRegister : int16_t {
  kRegTOP = 0x80,
  kRegBOT = 0x81,
  kRegVSTRT = 0x82,
  kRegVCT = 0x83,
  kReg84 = 0x84,
  kReg85 = 0x85,
  kReg90 = 0x90,
  kReg91 = 0x91,
  kRegBYCAP = 0x92,
  kRegHid = 0x98,
  kRegTAP = 0xA0,
  kRegA1 = 0xA1,
  kRegBITC = 0xB0,
  kRegMemoryConfig = 0xC0,
};

// The mixer registers the direct-port setters merge with.
constexpr int16_t kMixerBorderReg = 0xE0;
constexpr int16_t kMixerControlReg = 0xE4;
constexpr int16_t kMixerHueSatReg = 0xE6;

uint16_t FieldMask(int shift, int width) {
  return static_cast<uint16_t>(((1u << width) - 1) << shift);
}

uint8_t Merge(uint8_t old, int shift, int width, int16_t value) {
  uint16_t mask = FieldMask(shift, width);
  return static_cast<uint8_t>((old & ~mask) | ((static_cast<uint16_t>(value) << shift) & mask));
}

// A field of a direct port whose current value is read from `source`
// (another port, or a mixer register that mirrors it).
void SetPortField(uint16_t port, uint8_t current, int shift, int width, int16_t value) {
  WritePort(port, Merge(current, shift, width, value));
}

int16_t PortField(uint16_t port, int shift, int width) {
  return static_cast<int16_t>((ReadPort(port) & FieldMask(shift, width)) >> shift);
}

uint8_t ControlReadBack() {
  return ReadPort(kHueSatPort);
}

// Selects an indirect register with MOD off.
void SelectIndirectReg(int16_t regNumber) {
  WritePort(kControlPort, ControlReadBack() & ~kControlMOD);
  WritePort(kIndexPort, regNumber);
}

// The mixer control port cannot be read back; its mixer register mirrors it.
uint8_t MixerControl() {
  return static_cast<uint8_t>(ReadByteIndirectReg(kMixerControlReg));
}
uint8_t HueSat() {
  return static_cast<uint8_t>(ReadByteIndirectReg(kMixerHueSatReg));
}
uint8_t TapZoom() {
  return ReadPort(kTapZoomPort);
}

// The C01 port's bits: GRAB shares bit 5 with the upper bit of DM.
constexpr int kGrabBit = 5;
constexpr int kMsBit = 6;

}  // namespace

uint8_t ReadPort(uint16_t offset) {
  return pc::ports::InByte(static_cast<uint16_t>(plyxaPlusInfo.ioBase + offset));
}

void WritePort(uint16_t offset, int16_t value) {
  pc::ports::OutByte(static_cast<uint16_t>(plyxaPlusInfo.ioBase + offset),
                     static_cast<uint8_t>(value));
}

int16_t ReadByteIndirectReg(int16_t regNumber) {
  SelectIndirectReg(regNumber);
  return ReadPort(kDataLowPort);
}

void WriteByteIndirectReg(int16_t regNumber, int16_t regValue) {
  SelectIndirectReg(regNumber);
  WritePort(kDataLowPort, regValue);
}

int16_t ReadWordIndirectReg(int16_t regNumber) {
  SelectIndirectReg(regNumber);
  uint8_t high = ReadPort(kDataHighPort);
  uint8_t low = ReadPort(kDataLowPort);
  return static_cast<int16_t>(high << 8 | low);
}

void WriteWordIndirectReg(int16_t regNumber, int16_t regValue) {
  SelectIndirectReg(regNumber);
  WritePort(kDataLowPort, regValue);
  WritePort(kDataHighPort, static_cast<int16_t>(static_cast<uint16_t>(regValue) >> 8));
}

void SetByteField(int16_t regNumber, int shift, int width, int16_t value) {
  auto old = static_cast<uint8_t>(ReadByteIndirectReg(regNumber));
  WriteByteIndirectReg(regNumber, Merge(old, shift, width, value));
}

void SetByteFieldUnmasked(int16_t regNumber, int shift, int width, int16_t value) {
  auto old = static_cast<uint8_t>(ReadByteIndirectReg(regNumber));
  uint16_t kept = old & ~FieldMask(shift, width);
  WriteByteIndirectReg(regNumber,
                       static_cast<int16_t>(kept | (static_cast<uint16_t>(value) << shift)));
}

int16_t GetByteField(int16_t regNumber, int shift, int width) {
  return static_cast<int16_t>((ReadByteIndirectReg(regNumber) & FieldMask(shift, width)) >> shift);
}

void SetWordField(int16_t regNumber, int shift, int width, int16_t value) {
  auto old = static_cast<uint16_t>(ReadWordIndirectReg(regNumber));
  uint16_t mask = FieldMask(shift, width);
  WriteWordIndirectReg(
      regNumber,
      static_cast<int16_t>((old & ~mask) | ((static_cast<uint16_t>(value) << shift) & mask)));
}

int16_t GetWordField(int16_t regNumber, int shift, int width) {
  auto word = static_cast<uint16_t>(ReadWordIndirectReg(regNumber));
  return static_cast<int16_t>((word & FieldMask(shift, width)) >> shift);
}

void SetOldINAE() {
  WritePort(kControlPort, ControlReadBack() & ~kControlMOD);
  WritePort(kIndexPort, kReg90);
  WritePort(kControlPort, ControlReadBack() | kControlMOD);
  // With MOD on the index port carries data: register 0x90 becomes INAE alone.
  WritePort(kIndexPort, 0x08);
  WritePort(kControlPort, ControlReadBack() & ~kControlMOD);
}

void InitDirectRegisters() {
  for (uint16_t i = 0; i < 4; ++i) {
    WritePort(kBorderPort0 + i, 0);
    WritePort(kMixerControlPort + i, 0);
    WritePort(kMask0Port + i, 0);
    WritePort(kControlPort + i, 0);
  }
}

// The act of reading selects the mode; the value is of no use.
void SetUnderScanMode() {
  ReadPort(kMask0Port);
}
void SetOverScanMode() {
  ReadPort(kLbnkPort);
}

// ---- Direct-port fields ---------------------------------------------------

void SetBORD0(int16_t value) {
  WritePort(kBorderPort0 + 0, static_cast<int16_t>(value * 15));
}
void SetBORD1(int16_t value) {
  WritePort(kBorderPort0 + 1, static_cast<int16_t>(value * 15));
}
void SetBORD2(int16_t value) {
  WritePort(kBorderPort0 + 2, static_cast<int16_t>(value * 15));
}
void SetBORD3(int16_t value) {
  WritePort(kBorderPort0 + 3, static_cast<int16_t>(value * 15));
}
int16_t GetBORD0() {
  return ReadByteIndirectReg(kMixerBorderReg + 0);
}
int16_t GetBORD1() {
  return ReadByteIndirectReg(kMixerBorderReg + 1);
}
int16_t GetBORD2() {
  return ReadByteIndirectReg(kMixerBorderReg + 2);
}
int16_t GetBORD3() {
  return ReadByteIndirectReg(kMixerBorderReg + 3);
}

void SetMIXON(int16_t value) {
  SetPortField(kMixerControlPort, MixerControl(), 0, 1, value);
}
int16_t GetMIXON() {
  return GetByteField(kMixerControlReg, 0, 1);
}
void SetCONT(int16_t value) {
  SetPortField(kMixerControlPort, MixerControl(), 1, 5, value);
}
int16_t GetCont() {
  return GetByteField(kMixerControlReg, 1, 5);
}
void SetRGB(int16_t value) {
  SetPortField(kMixerControlPort, MixerControl(), 6, 1, value);
}
int16_t GetRGB() {
  return GetByteField(kMixerControlReg, 6, 1);
}
void SetVCR(int16_t value) {
  SetPortField(kMixerControlPort, MixerControl(), 7, 1, value);
}
int16_t GetVCR() {
  return GetByteField(kMixerControlReg, 7, 1);
}

void SetHUE(int16_t value) {
  SetPortField(kHueSatPort, HueSat(), 0, 5, value);
}
int16_t GetHUE() {
  return GetByteField(kMixerHueSatReg, 0, 5);
}
void SetSAT(int16_t value) {
  SetPortField(kHueSatPort, HueSat(), 5, 3, value);
}
int16_t GetSAT() {
  return GetByteField(kMixerHueSatReg, 5, 3);
}

void SetOldVSTRT(int16_t value) {
  WritePort(kOldVstrtPort, value);
}
int16_t GetOldVSTRT() {
  return ReadPort(kHueSatPort);
}
void SetMASK0(int16_t value) {
  WritePort(kMask0Port, value);
}
int16_t GetMASK0() {
  return ReadPort(kMask0ReadBack);
}
void SetMASK1(int16_t value) {
  WritePort(kMask1Port, value);
}
int16_t GetMASK1() {
  return ReadPort(kMask1Port);
}
void SetLBNK(int16_t value) {
  WritePort(kLbnkPort, value);
}
int16_t GetLBNK() {
  return PortField(kMixerControlPort, 0, 6);
}
void SetHBNK(int16_t value) {
  WritePort(kHbnkPort, value);
}
int16_t GetHBNK() {
  return PortField(kHbnkPort, 0, 6);
}

void SetMEM(int16_t value) {
  SetPortField(kControlPort, ControlReadBack(), 0, 1, value);
}
int16_t GetMEM() {
  return PortField(kHueSatPort, 0, 1);
}
void SetROW(int16_t value) {
  SetPortField(kControlPort, ControlReadBack(), 1, 1, value);
}
int16_t GetROW() {
  return PortField(kHueSatPort, 1, 1);
}
void SetNISF(int16_t value) {
  SetPortField(kControlPort, ControlReadBack(), 2, 1, value);
}
int16_t GetNISF() {
  return PortField(kHueSatPort, 2, 1);
}
void SetPM(int16_t value) {
  SetPortField(kControlPort, ControlReadBack(), 3, 3, value);
}
int16_t GetPM() {
  return PortField(kHueSatPort, 3, 3);
}
void SetMOD(int16_t value) {
  SetPortField(kControlPort, ControlReadBack(), 6, 1, value);
}
int16_t GetMOD() {
  return PortField(kHueSatPort, 6, 1);
}
void SetSYNC8(int16_t value) {
  SetPortField(kControlPort, ControlReadBack(), 7, 1, value);
}
int16_t GetSYNC8() {
  return PortField(kHueSatPort, 7, 1);
}

void SetOldTAP(int16_t value) {
  SetPortField(kTapZoomPort, TapZoom(), 0, 2, value);
}
int16_t GetOldTAP() {
  return PortField(kTapZoomPort, 0, 2);
}
void SetZF(int16_t value) {
  SetPortField(kTapZoomPort, TapZoom(), 2, 2, value);
}
int16_t GetZF() {
  return PortField(kTapZoomPort, 2, 2);
}
void SetDM(int16_t value) {
  SetPortField(kTapZoomPort, TapZoom(), 4, 2, value);
}
int16_t GetDM() {
  return PortField(kTapZoomPort, 4, 2);
}
// GRAB and MS are single bits that their setters both set and clear.
void SetGRAB(int16_t value) {
  SetPortField(kTapZoomPort, TapZoom(), kGrabBit, 1, value);
}
int16_t GetGRAB() {
  return PortField(kTapZoomPort, kGrabBit, 1);
}
void SetMS(int16_t value) {
  SetPortField(kTapZoomPort, TapZoom(), kMsBit, 1, value);
}
int16_t GetMS() {
  return PortField(kTapZoomPort, kMsBit, 1);
}

int16_t GetNewFLD() {
  return PortField(kBorderPort0, 0, 1);
}
int16_t GetNewLS() {
  return PortField(kBorderPort0, 1, 1);
}
int16_t GetINTRSTAT() {
  return PortField(kStatusPort, 0, 1);
}
int16_t GetCTL() {
  return PortField(kStatusPort, 1, 3);
}
int16_t GetSYNC() {
  return ReadPort(kIndexPort);
}
int16_t GetROWC() {
  return ReadPort(kControlPort);
}
int16_t GetOldFLD() {
  return PortField(kDataLowPort, 0, 1);
}
int16_t GetOldLS() {
  return PortField(kDataLowPort, 1, 1);
}

// ---- Video and memory control ---------------------------------------------

void SetTOP(int16_t value) {
  WriteWordIndirectReg(kRegTOP, value);
}
int16_t GetTop() {
  return ReadWordIndirectReg(kRegTOP);
}
void SetBOT(int16_t value) {
  WriteWordIndirectReg(kRegBOT, value);
}
int16_t GetBOT() {
  return ReadWordIndirectReg(kRegBOT);
}
void SetVSTRT(int16_t value) {
  WriteWordIndirectReg(kRegVSTRT, value);
}
int16_t GetVSTRT() {
  return ReadWordIndirectReg(kRegVSTRT);
}
void SetVCT(int16_t value) {
  WriteWordIndirectReg(kRegVCT, value);
}
int16_t GetVCT() {
  return ReadWordIndirectReg(kRegVCT);
}

void SetReg84(int16_t value) {
  WriteByteIndirectReg(kReg84, value & 0x0F);
}
void SetSCAN2(int16_t value) {
  SetByteFieldUnmasked(kReg84, 0, 1, value);
}
int16_t GetSCAN2() {
  return GetByteField(kReg84, 0, 1);
}
void SetINVODD(int16_t value) {
  SetByteFieldUnmasked(kReg84, 1, 1, value);
}
int16_t GetINVODD() {
  return GetByteField(kReg84, 1, 1);
}
void SetINVODDL(int16_t value) {
  SetByteFieldUnmasked(kReg84, 2, 1, value);
}
int16_t GetINVODDL() {
  return GetByteField(kReg84, 2, 1);
}
void SetT03(int16_t value) {
  SetByteFieldUnmasked(kReg84, 3, 4, value);
}
int16_t GetT03() {
  return GetByteField(kReg84, 3, 4);
}

void SetReg85(int16_t value) {
  WriteByteIndirectReg(kReg85, value);
}
int16_t GetReg85() {
  return ReadByteIndirectReg(kReg85);
}

void SetReg90(int16_t value) {
  WriteByteIndirectReg(kReg90, value);
}
void SetPERM(int16_t value) {
  SetByteField(kReg90, 0, 2, value >= 0 && value <= 3 ? value : 1);
}
int16_t GetPERM() {
  return GetByteField(kReg90, 0, 2);
}
void SetBTY(int16_t value) {
  SetByteFieldUnmasked(kReg90, 2, 1, value);
}
int16_t GetBTY() {
  return GetByteField(kReg90, 2, 1);
}
void SetINAE(int16_t value) {
  SetByteFieldUnmasked(kReg90, 3, 1, value);
}
int16_t GetINAE() {
  return GetByteField(kReg90, 3, 1);
}
void SetPGSEL(int16_t value) {
  SetByteFieldUnmasked(kReg90, 4, 1, value);
}
int16_t GetPGSEL() {
  return GetByteField(kReg90, 4, 1);
}
void SetARBCLK(int16_t value) {
  SetByteFieldUnmasked(kReg90, 5, 1, value);
}
int16_t GetARBCLK() {
  return GetByteField(kReg90, 5, 1);
}
void SetINTRHL(int16_t value) {
  SetByteFieldUnmasked(kReg90, 6, 1, value);
}
int16_t GetINTRHL() {
  return GetByteField(kReg90, 6, 1);
}
void SetINTREN(int16_t value) {
  SetByteFieldUnmasked(kReg90, 7, 1, value);
}

void SetRWS(int16_t value) {
  SetByteField(kReg91, 0, 2, value);
}
int16_t GetRWS() {
  return GetByteField(kReg91, 0, 2);
}
void SetWWS(int16_t value) {
  SetByteField(kReg91, 2, 2, value);
}
int16_t GetWWS() {
  return GetByteField(kReg91, 2, 2);
}
void SetIWS(int16_t value) {
  SetByteField(kReg91, 4, 2, value);
}
int16_t GetIWS() {
  return GetByteField(kReg91, 4, 2);
}
void SetEEPRMCLK(int16_t value) {
  SetByteFieldUnmasked(kReg91, 6, 1, value);
}
int16_t GetEEPRMCLK() {
  return GetByteField(kReg91, 6, 1);
}
void SetEEPRMDATA(int16_t value) {
  SetByteFieldUnmasked(kReg91, 7, 1, value);
}
int16_t GetEEPROMDATA() {
  return GetByteField(kReg91, 7, 1);
}

void SetBYCAP(int16_t value) {
  WriteByteIndirectReg(kRegBYCAP, value & 0x0F);
}
int16_t GetBYCAP() {
  return GetByteField(kRegBYCAP, 0, 4);
}
void SetHidReg(int16_t value) {
  WriteByteIndirectReg(kRegHid, value & 0x0F);
}

void SetTAP(int16_t value) {
  WriteWordIndirectReg(kRegTAP, value);
}
int16_t GetTAP() {
  return ReadWordIndirectReg(kRegTAP);
}
void SetMCS16(int16_t value) {
  SetByteField(kRegA1, 0, 1, value);
}
int16_t GetMCS16() {
  return GetByteField(kRegA1, 0, 1);
}
void SetMADR(int16_t value) {
  SetByteField(kRegA1, 1, 4, value);
}
int16_t GetMADR() {
  return GetByteField(kRegA1, 1, 4);
}
void SetMAP(int16_t value) {
  SetByteField(kRegA1, 5, 2, value);
}
int16_t GetMap() {
  return GetByteField(kRegA1, 5, 2);
}
void Set816(int16_t value) {
  SetByteField(kRegA1, 7, 1, value);
}
int16_t Get816() {
  return GetByteField(kRegA1, 7, 1);
}
void SetBITC(int16_t value) {
  WriteWordIndirectReg(kRegBITC, value);
}
int16_t GetBITC() {
  return ReadWordIndirectReg(kRegBITC);
}

int16_t SetNewVidRegisters() {
  const VidParams& v = initVidinfo;
  SetOldVSTRT(v.vidOldVSTRT);
  SetPERM(v.vidPERM);
  SetBTY(v.vidBTY);
  SetPGSEL(v.vidOLDPGSEL);
  WriteByteIndirectReg(kRegMemoryConfig, memoryConfig);
  SetRWS(v.vidRWS);
  SetWWS(v.vidWWS);
  SetIWS(v.vidIWS);
  SetBYCAP(v.vidBYCAP);
  SetHidReg(indirRegPE);  // the board's own code, not a value of the file
  SetSCAN2(v.vidNINT);
  SetINVODD(v.vidINVODD);
  SetINVODDL(v.vidINVODDL);
  SetReg85(static_cast<int16_t>((v.vidDALE & 1) * 64 + (v.vidORIG & 1) * 32 + (v.vidMS16 & 1) * 16 +
                                (v.vidCKM & 3)));
  SetTOP(v.vidTOP);
  SetBOT(v.vidBOT);
  SetVSTRT(v.vidNewVSTRT);
  SetBITC(v.vidBITC);
  SetTAP(v.vidNTAP);
  SetMCS16(v.vidMCS16);
  SetMADR(v.vidMADR);
  SetMAP(v.vidMAP);
  Set816(v.vidMEM816);
  return CheckMemoryConfiguration(v.vidPERM);
}

}  // namespace korv::veldorin
