// The board's converters: the RAMDAC behind indirect registers 0xD8 to
// 0xDF, two octal analog DACs on the two-wire bus (addresses 0x48 and 0x4C)
// and the subcarrier PLL loaded over the same lines. Nothing is read back
// from the bus: an absent DAC or PLL goes unnoticed.
#pragma once

#include <cstdint>

#include "veldorin/records.h"
#include "veldorin/registers.h"

namespace korv::veldorin {

inline constexpr int16_t kDac1Address = 0x48;
inline constexpr int16_t kDac2Address = 0x4C;
inline constexpr int16_t kSwitchOn = 63;  // channel value of a switch that is on

// The DAC side's bus lines are the EEPROM's.
inline constexpr const Field& kMixerDACCLK = kEEPRMCLK;
inline constexpr const Field& kMixerDACDATA = kEEPRMDATA;

// The RAMDAC's eight registers, and its command register 0xDE alone.
void SetBrookTreeRegister(Registers& board, const RamdacParams& ramdac);
void SetBTCommandReg(Registers& board, int16_t value);

void StartDac(Registers& board);
// Eight bits, most significant first, then SendACK.
void SendDACData(Registers& board, int16_t value);
void SendACK(Registers& board);
void StopDac(Registers& board);

void StartSubcarrierPLLLoading(Registers& board);
// 14 bits and the select bit.
void LoadSubcarrierPLL(Registers& board, int16_t value, int16_t selectPLL);
void StopSubcarrierPLLLoading(Registers& board);

// Both analog DACs and both PLL words from the EEPROM's calibration.
void SetAnalogDAC(Registers& board, const EepromParams& eeprom);
// The INI file's switches: channels 6 and 7, and 5, of DAC 0x4C.
void SetVGAOrPlyxaMode(Registers& board, const Records& run);
void SetDac5Data(Registers& board, const Records& run);

}  // namespace korv::veldorin
