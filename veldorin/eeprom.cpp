#include "veldorin/eeprom.h"

#include <cstdio>
#include <cstring>

#include "pc/dos/dos.h"
#include "veldorin/records.h"
#include "veldorin/registers.h"

namespace korv::veldorin {
namespace {

constexpr int16_t kDeviceWrite = 0xA0;
constexpr int16_t kDeviceRead = 0xA1;
constexpr size_t kSignatureLength = sizeof kBoardSignature - 1;

void Clock() {
  SetEEPRMCLK(1);
  SetEEPRMCLK(0);
}

void SendByte(int16_t value) {
  for (int bit = 7; bit >= 0; --bit) {
    SetEEPRMDATA((value >> bit) & 1);
    Clock();
  }
}

// Where each EEPROM byte lands: a byte of a text field, or one 0..255
// element of a word field.
void StoreEepromByte(int address, uint8_t byte) {
  EepromParams& e = initEEPROM;
  struct Span {
    int first;
    int count;
    uint8_t* bytes;
    int16_t* words;
  };
  const Span spans[] = {
      {0x00, 32, e.eepromHeader, nullptr},
      {0x20, 8, nullptr, e.eepromDac1},
      {0x28, 8, nullptr, e.eepromDac2},
      {0x30, 4, nullptr, e.eepromPLL},
      {0x34, 16, e.eepromSerialNumber, nullptr},
      {0x44, 16, e.eepromManufacture, nullptr},
      {0x54, 2, nullptr, e.eepromPE},
      {0x56, 1, e.eepromBoardVersion, nullptr},
      {0x57, 2, e.eepromECR, nullptr},
      {0x59, 1, e.eepromVRAM, nullptr},
      {0x5A, 8, e.eepromDateMan, nullptr},
      {0x62, 8, e.eepromDateTest, nullptr},
      {0x6A, 1, e.eepromEncoder, nullptr},
      {0x6B, 3, e.eepromInitials, nullptr},
  };
  for (const Span& span : spans) {
    if (address < span.first || address >= span.first + span.count) continue;
    int index = address - span.first;
    if (span.bytes != nullptr) {
      span.bytes[index] = byte;
    } else {
      span.words[index] = byte;
    }
    return;
  }
}

// The text fields end with zeros after the bytes read.
void TerminateTexts() {
  EepromParams& e = initEEPROM;
  e.eepromBoardVersion[1] = 0;
  e.eepromECR[2] = 0;
  e.eepromVRAM[1] = 0;
  e.eepromDateMan[8] = 0;
  e.eepromDateTest[8] = 0;
  e.eepromEncoder[1] = 0;
  e.eepromEncoder[2] = 0;
}

// Letters compare without regard to case; a zero byte ends the header's text
// early, so the comparison fails.
bool HeaderCarriesSignature() {
  for (size_t i = 0; i < kSignatureLength; ++i) {
    uint8_t c = initEEPROM.eepromHeader[i];
    if (c == 0) return false;
    auto lower = [](uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch; };
    if (lower(c) != lower(static_cast<uint8_t>(kBoardSignature[i]))) return false;
  }
  return true;
}

void Print(const char* text) {
  pc::dos::ConsoleWrite(text);
}

}  // namespace

void StartEEPROM() {
  SetEEPRMDATA(1);
  SetEEPRMCLK(1);
  SetEEPRMDATA(0);
  SetEEPRMCLK(0);
}

void StopEEPROM() {
  SetEEPRMCLK(1);
  SetEEPRMDATA(1);
  SetEEPRMCLK(0);
  SetEEPRMDATA(0);
}

void HostACK() {
  SetEEPRMDATA(0);
  Clock();
}

void SlaveACK() {
  SetEEPRMDATA(1);
  Clock();
}

void SendSlaveAddressWriteEEPROM() {
  SendByte(kDeviceWrite);
}
void SendSlaveAddressReadEEPROM() {
  SendByte(kDeviceRead);
}
void SendWordAddressEEPROM(int16_t value) {
  SendByte(value & 0xFF);
}

int16_t GetWordDataEEPROM() {
  int16_t byte = 0;
  for (int bit = 7; bit >= 0; --bit) {
    SetEEPRMDATA(1);  // release the line; it is sampled before the clock pulse
    byte = static_cast<int16_t>(byte | (GetEEPROMDATA() & 1) << bit);
    Clock();
  }
  return byte;
}

int16_t GetInitParamFromEEPROM() {
  StartEEPROM();
  SendSlaveAddressWriteEEPROM();
  HostACK();
  SendWordAddressEEPROM(0);
  HostACK();
  StartEEPROM();  // repeated start: reading begins at address 0
  SendSlaveAddressReadEEPROM();
  HostACK();
  for (int address = 0; address < kEepromBytesRead; ++address) {
    StoreEepromByte(address, static_cast<uint8_t>(GetWordDataEEPROM()));
    if (address + 1 < kEepromBytesRead) {
      HostACK();
    } else {
      SlaveACK();
    }
  }
  StopEEPROM();
  TerminateTexts();
  if (!HeaderCarriesSignature()) return -1;
  DecodePE(static_cast<uint16_t>(initEEPROM.eepromPE[1] * 256 + initEEPROM.eepromPE[0]));
  return 0;
}

void DecodePE(uint16_t value) {
  struct Code {
    uint16_t word;
    int16_t code;
  };
  static constexpr Code kCodes[] = {{0x000A, 0},  {0x000F, 1}, {0x00AA, 2},  {0x00FF, 3},
                                    {0x0AAA, 6},  {0x0FFF, 7}, {0x40AA, 10}, {0xC0FF, 11},
                                    {0xAAAA, 14}, {0xFFFF, 15}};
  indirRegPE = -1;
  for (const Code& code : kCodes) {
    if (code.word == value) indirRegPE = code.code;
  }
}

void SendAddressWrite2401(int16_t address) {
  SendByte(static_cast<int16_t>((address & 0x7F) * 2));
}
void SendAddressRead2401(int16_t address) {
  SendByte(static_cast<int16_t>(address * 2 + 1));
}

void WriteToEEPROM(int16_t wordAddress, int16_t wordData) {
  char line[64];
  snprintf(line, sizeof line, "write to EEPROM: 0x%x 0x%x\n", static_cast<uint16_t>(wordAddress),
           static_cast<uint16_t>(wordData));
  Print(line);
  StartEEPROM();
  SendAddressWrite2401(wordAddress);
  HostACK();
  SendByte(wordData);
  HostACK();
  StopEEPROM();
}

int16_t ReadFromEEPROM(int16_t wordAddress) {
  char line[64];
  snprintf(line, sizeof line, "read from EEPROM %x\n", static_cast<uint16_t>(wordAddress));
  Print(line);
  StartEEPROM();
  SendAddressRead2401(wordAddress);
  HostACK();
  int16_t byte = GetWordDataEEPROM();
  SlaveACK();
  StopEEPROM();
  snprintf(line, sizeof line, "EEPROM @ 0x%x -> 0x%x\n", static_cast<uint16_t>(wordAddress), byte);
  Print(line);
  return byte;
}

}  // namespace korv::veldorin
