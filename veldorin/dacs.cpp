#include "veldorin/dacs.h"

#include "veldorin/genlock_mixer.h"

namespace korv::veldorin {
namespace {

constexpr int16_t kRamdacFirstReg = 0xD8;
constexpr int16_t kRamdacCommandReg = 0xDE;
constexpr int16_t kDacInstruction = 0xF0;  // upper nibble of every instruction byte
constexpr int kPllWordBits = 14;

void Clock(Registers& board) {
  board.Set(kMixerDACCLK, 1);
  board.Set(kMixerDACCLK, 0);
}

// One message sets one channel of one DAC.
void SetDacChannel(Registers& board, int16_t address, int channel, int16_t value) {
  StartDac(board);
  SendDACData(board, address);
  SendDACData(board, static_cast<int16_t>(kDacInstruction | channel));
  SendDACData(board, value);
  StopDac(board);
}

int16_t PllWord(int16_t high, int16_t low) {
  return static_cast<int16_t>(high * 256 + low);
}

}  // namespace

void SetBrookTreeRegister(Registers& board, const RamdacParams& b) {
  const int16_t fields[] = {b.btWRMODE,   b.btCOLOR, b.btMASK,   b.btRDMODE,
                            b.btOVWRMODE, b.btOVREG, b.btCMDREG, b.btOVRDMODE};
  for (int i = 0; i < 8; ++i) {
    board.WriteByteIndirectReg(static_cast<int16_t>(kRamdacFirstReg + i), fields[i] & 0xFF);
  }
}

void SetBTCommandReg(Registers& board, int16_t value) {
  board.WriteByteIndirectReg(kRamdacCommandReg, value);
}

void StartDac(Registers& board) {
  // The data line falls while the clock is high.
  board.Set(kMixerDACDATA, 1);
  board.Set(kMixerDACCLK, 1);
  board.Set(kMixerDACDATA, 0);
  board.Set(kMixerDACCLK, 0);
}

void SendDACData(Registers& board, int16_t value) {
  for (int bit = 7; bit >= 0; --bit) {
    board.Set(kMixerDACDATA, (value >> bit) & 1);
    Clock(board);
  }
  SendACK(board);
}

// The acknowledge clock is given with the data line driven low; the
// receiver's acknowledge is not sampled.
void SendACK(Registers& board) {
  board.Set(kMixerDACDATA, 0);
  Clock(board);
}

void StopDac(Registers& board) {
  // The data line rises while the clock is high; both stay high.
  board.Set(kMixerDACCLK, 1);
  board.Set(kMixerDACDATA, 1);
}

void StartSubcarrierPLLLoading(Registers& board) {
  StartDac(board);
  board.Set(kMixerDACENABLE, 0);
}

void LoadSubcarrierPLL(Registers& board, int16_t value, int16_t selectPLL) {
  for (int bit = kPllWordBits - 1; bit >= 0; --bit) {
    board.Set(kMixerDACDATA, (value >> bit) & 1);
    Clock(board);
  }
  board.Set(kMixerDACDATA, selectPLL == 0 ? 0 : 1);  // the fifteenth bit picks the PLL register
  Clock(board);
  board.Set(kMixerDACENABLE, 1);  // latch
  board.Set(kMixerDACENABLE, 0);
}

void StopSubcarrierPLLLoading(Registers& board) {
  StopDac(board);
}

void SetAnalogDAC(Registers& board, const EepromParams& eeprom) {
  for (int channel = 0; channel < 8; ++channel) {
    SetDacChannel(board, kDac1Address, channel, eeprom.dac1[channel]);
  }
  for (int channel = 0; channel < 8; ++channel) {
    SetDacChannel(board, kDac2Address, channel, eeprom.dac2[channel]);
  }
  const int16_t* pll = eeprom.pll;
  StartSubcarrierPLLLoading(board);
  LoadSubcarrierPLL(board, PllWord(pll[0], pll[1]), 0);
  LoadSubcarrierPLL(board, PllWord(pll[2], pll[3]), 1);
  StopSubcarrierPLLLoading(board);
}

void SetVGAOrPlyxaMode(Registers& board, const Records& run) {
  for (int i = 0; i < 2; ++i) {
    SetDacChannel(board, kDac2Address, 6 + i, run.vgaMode[i] != 0 ? kSwitchOn : 0);
  }
}

void SetDac5Data(Registers& board, const Records& run) {
  SetDacChannel(board, kDac2Address, 5, run.dac5[0] != 0 ? kSwitchOn : 0);
}

}  // namespace korv::veldorin
