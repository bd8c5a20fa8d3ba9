// The board's serial EEPROM on the two-wire bus (clock: bit 6, data: bit 7
// of indirect register 0x91). It holds the identification header, the
// factory calibration of the analog DACs and the PLL, and the board's
// memory configuration. No acknowledge is sampled, so an absent board shows
// only as a signature that does not match.
#pragma once

#include <cstdint>

namespace korv::veldorin {

inline constexpr char kBoardSignature[] = "HALVERTONE PLYXA+";
inline constexpr int kEepromBytesRead = 110;

void StartEEPROM();
void StopEEPROM();
void HostACK();   // an acknowledge clock with the data line driven low
void SlaveACK();  // a clock with the data line released
void SendSlaveAddressWriteEEPROM();
void SendSlaveAddressReadEEPROM();
void SendWordAddressEEPROM(int16_t value);
int16_t GetWordDataEEPROM();  // one byte, most significant bit first

// Reads the first 110 bytes into initEEPROM. Returns 0 when the header
// carries the signature (and sets indirRegPE), -1 when it does not.
int16_t GetInitParamFromEEPROM();

// Sets indirRegPE from a memory-configuration word: its code, or -1 for a
// word the board family does not use.
void DecodePE(uint16_t value);

// Byte access of a 128-byte part addressed by 7 bits and a read/write bit;
// for service work, not used by the initialisation.
void SendAddressWrite2401(int16_t address);
void SendAddressRead2401(int16_t address);
void WriteToEEPROM(int16_t wordAddress, int16_t wordData);
int16_t ReadFromEEPROM(int16_t wordAddress);

}  // namespace korv::veldorin
