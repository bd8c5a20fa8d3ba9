// The board's serial EEPROM on the two-wire bus (clock: bit 6, data: bit 7
// of indirect register 0x91). It holds the identification header, the
// factory calibration of the analog DACs and the PLL, and the board's
// memory configuration. No acknowledge is sampled, so an absent board shows
// only as a signature that does not match.
#pragma once

#include <cstdint>

#include "base/expected.h"
#include "veldorin/records.h"
#include "veldorin/registers.h"

namespace korv::veldorin {

inline constexpr char kBoardSignature[] = "HALVERTONE PLYXA+";
inline constexpr int kEepromBytesRead = 110;

void StartEEPROM(Registers& board);
void StopEEPROM(Registers& board);
void HostACK(Registers& board);   // an acknowledge clock with the data line driven low
void SlaveACK(Registers& board);  // a clock with the data line released
void SendSlaveAddressWriteEEPROM(Registers& board);
void SendSlaveAddressReadEEPROM(Registers& board);
void SendWordAddressEEPROM(Registers& board, int16_t value);
int16_t GetWordDataEEPROM(Registers& board);  // one byte, most significant bit first

// Reads the first 110 bytes into the run's EEPROM record. When the header
// carries the signature, sets the run's memory code; else fails with the
// board-not-found message (and the program's exit status 2).
korv::Status GetInitParamFromEEPROM(Registers& board, Records& run);

// The code of a memory-configuration word, or -1 for a word the board
// family does not use.
int16_t DecodePE(uint16_t value);

// Byte access of a 128-byte part addressed by 7 bits and a read/write bit;
// for service work, not used by the initialisation.
void SendAddressWrite2401(Registers& board, int16_t address);
void SendAddressRead2401(Registers& board, int16_t address);
void WriteToEEPROM(Registers& board, int16_t wordAddress, int16_t wordData);
int16_t ReadFromEEPROM(Registers& board, int16_t wordAddress);

}  // namespace korv::veldorin
