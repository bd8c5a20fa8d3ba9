// The board's converters: the RAMDAC behind indirect registers 0xD8 to
// 0xDF, two octal analog DACs on the two-wire bus (addresses 0x48 and 0x4C)
// and the subcarrier PLL loaded over the same lines. Nothing is read back
// from the bus: an absent DAC or PLL goes unnoticed.
#pragma once

#include <cstdint>

namespace korv::veldorin {

inline constexpr int16_t kDac1Address = 0x48;
inline constexpr int16_t kDac2Address = 0x4C;
inline constexpr int16_t kSwitchOn = 63;  // channel value of a switch that is on

// The bus lines of the DAC side; the same lines as the EEPROM's.
void SetMixerDACCLK(int16_t level);
void SetMixerDACDATA(int16_t level);

void SetBrookTreeRegister();          // the eight RAMDAC registers from initBrookTree
void SetBTCommandReg(int16_t value);  // register 0xDE alone

void StartDac();
void SendDACData(int16_t value);  // eight bits, most significant first, then SendACK
void SendACK();
void StopDac();

void StartSubcarrierPLLLoading();
void LoadSubcarrierPLL(int16_t value, int16_t selectPLL);  // 14 bits and the select bit
void StopSubcarrierPLLLoading();

// Both analog DACs and both PLL words from initEEPROM.
void SetAnalogDAC();
// The INI file's switches: channels 6 and 7, and 5, of DAC 0x4C.
void SetVGAOrPlyxaMode();
void SetDac5Data();

}  // namespace korv::veldorin
