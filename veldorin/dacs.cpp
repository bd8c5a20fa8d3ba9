#include "veldorin/dacs.h"

#include "veldorin/genlock_mixer.h"
#include "veldorin/records.h"
#include "veldorin/registers.h"

namespace korv::veldorin {
namespace {

constexpr int16_t kRamdacFirstReg = 0xD8;
constexpr int16_t kRamdacCommandReg = 0xDE;
constexpr int16_t kDacInstruction = 0xF0;  // upper nibble of every instruction byte
constexpr int kPllWordBits = 14;

void Clock() {
  SetMixerDACCLK(1);
  SetMixerDACCLK(0);
}

// One message sets one channel of one DAC.
void SetDacChannel(int16_t address, int channel, int16_t value) {
  StartDac();
  SendDACData(address);
  SendDACData(static_cast<int16_t>(kDacInstruction | channel));
  SendDACData(value);
  StopDac();
}

int16_t PllWord(int16_t high, int16_t low) {
  return static_cast<int16_t>(high * 256 + low);
}

}  // namespace

void SetMixerDACCLK(int16_t level) {
  SetEEPRMCLK(level);
}
void SetMixerDACDATA(int16_t level) {
  SetEEPRMDATA(level);
}

void SetBrookTreeRegister() {
  const BrookTreeParams& b = initBrookTree;
  const int16_t fields[] = {b.btWRMODE,   b.btCOLOR, b.btMASK,   b.btRDMODE,
                            b.btOVWRMODE, b.btOVREG, b.btCMDREG, b.btOVRDMODE};
  for (int i = 0; i < 8; ++i) {
    WriteByteIndirectReg(static_cast<int16_t>(kRamdacFirstReg + i), fields[i] & 0xFF);
  }
}

void SetBTCommandReg(int16_t value) {
  WriteByteIndirectReg(kRamdacCommandReg, value);
}

void StartDac() {
  // The data line falls while the clock is high.
  SetMixerDACDATA(1);
  SetMixerDACCLK(1);
  SetMixerDACDATA(0);
  SetMixerDACCLK(0);
}

void SendDACData(int16_t value) {
  for (int bit = 7; bit >= 0; --bit) {
    SetMixerDACDATA((value >> bit) & 1);
    Clock();
  }
  SendACK();
}

// The acknowledge clock is given with the data line driven low; the
// receiver's acknowledge is not sampled.
void SendACK() {
  SetMixerDACDATA(0);
  Clock();
}

void StopDac() {
  // The data line rises while the clock is high; both stay high.
  SetMixerDACCLK(1);
  SetMixerDACDATA(1);
}

void StartSubcarrierPLLLoading() {
  StartDac();
  SetMixerDACENABLE(0);
}

void LoadSubcarrierPLL(int16_t value, int16_t selectPLL) {
  for (int bit = kPllWordBits - 1; bit >= 0; --bit) {
    SetMixerDACDATA((value >> bit) & 1);
    Clock();
  }
  SetMixerDACDATA(selectPLL == 0 ? 0 : 1);  // the fifteenth bit picks the PLL register
  Clock();
  SetMixerDACENABLE(1);  // latch
  SetMixerDACENABLE(0);
}

void StopSubcarrierPLLLoading() {
  StopDac();
}

void SetAnalogDAC() {
  for (int channel = 0; channel < 8; ++channel) {
    SetDacChannel(kDac1Address, channel, initEEPROM.eepromDac1[channel]);
  }
  for (int channel = 0; channel < 8; ++channel) {
    SetDacChannel(kDac2Address, channel, initEEPROM.eepromDac2[channel]);
  }
  const int16_t* pll = initEEPROM.eepromPLL;
  StartSubcarrierPLLLoading();
  LoadSubcarrierPLL(PllWord(pll[0], pll[1]), 0);
  LoadSubcarrierPLL(PllWord(pll[2], pll[3]), 1);
  StopSubcarrierPLLLoading();
}

void SetVGAOrPlyxaMode() {
  for (int i = 0; i < 2; ++i) {
    SetDacChannel(kDac2Address, 6 + i, plyxaVGAMode[i] != 0 ? kSwitchOn : 0);
  }
}

void SetDac5Data() {
  SetDacChannel(kDac2Address, 5, Dac5data[0] != 0 ? kSwitchOn : 0);
}

}  // namespace korv::veldorin
