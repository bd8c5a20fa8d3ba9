/*
 * Bit-bangs the two-wire bus by setting and sampling one clock and one data field, and fills the
 * run's EEPROM record from it. The start, stop, send, receive and acknowledge helpers each leave
 * the clock low, which lets them be chained in any transfer. GetInitParamFromEEPROM chains them
 * into one sequential read, spreads the bytes over the record's fields, checks the header and then
 * derives the memory code. The 2401 functions use the same helpers, with the word address in the
 * first byte sent.
 */
#include "veldorin/eeprom.h"

#include <cstdio>
#include <cstring>

#include "pc/dos/dos.h"
#include "veldorin/veldorin.h"

namespace korv::veldorin {
namespace {

// Both are the seven-bit device address 0x50 shifted left once; the low bit gives the direction, 0
// for write and 1 for read.
constexpr int16_t kDeviceWrite = 0xA0;
constexpr int16_t kDeviceRead = 0xA1;
// Leaves out the string's closing zero, so 17 characters are compared, well inside the 32-byte
// header.
constexpr size_t kSignatureLength = sizeof kBoardSignature - 1;

void Clock(Registers& board) {
  board.Set(kEEPRMCLK, 1);
  board.Set(kEEPRMCLK, 0);
}

// Sends the low eight bits, highest first, and ignores the rest. The ninth clock is not included,
// so callers follow with HostACK.
void SendByte(Registers& board, int16_t value) {
  for (int bit = 7; bit >= 0; --bit) {
    board.Set(kEEPRMDATA, (value >> bit) & 1);
    Clock(board);
  }
}

// Where each EEPROM byte lands: a byte of a text field, or one 0..255
// element of a word field.
void StoreEepromByte(EepromParams& e, int address, uint8_t byte) {
  // One row of the address map; just one of the two pointers is set, and it selects the field's
  // element type.
  struct Span {
    int first;
    int count;
    uint8_t* bytes;
    int16_t* words;
  };
  // The rows adjoin without gaps or overlap from 0x00 to 0x6D, which is kEepromBytesRead bytes.
  // Address 0x2B falls in the row at 0x28 and lands in dac2[3].
  const Span spans[] = {
      {0x00, 32, e.header, nullptr},
      {0x20, 8, nullptr, e.dac1},
      {0x28, 8, nullptr, e.dac2},
      {0x30, 4, nullptr, e.pll},
      {0x34, 16, e.serialNumber, nullptr},
      {0x44, 16, e.manufacture, nullptr},
      {0x54, 2, nullptr, e.pe},
      {0x56, 1, e.boardVersion, nullptr},
      {0x57, 2, e.ecr, nullptr},
      {0x59, 1, e.vram, nullptr},
      {0x5A, 8, e.dateMan, nullptr},
      {0x62, 8, e.dateTest, nullptr},
      {0x6A, 1, e.encoder, nullptr},
      {0x6B, 3, e.initials, nullptr},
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
void TerminateTexts(EepromParams& e) {
  e.boardVersion[1] = 0;
  e.ecr[2] = 0;
  e.vram[1] = 0;
  e.dateMan[8] = 0;
  e.dateTest[8] = 0;
  e.encoder[1] = 0;
  e.encoder[2] = 0;
}

// Letters compare without regard to case; a zero byte ends the header's text
// early, so the comparison fails.
bool HeaderCarriesSignature(const EepromParams& e) {
  // Header bytes after the signature do not matter.
  for (size_t i = 0; i < kSignatureLength; ++i) {
    uint8_t c = e.header[i];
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

void StartEEPROM(Registers& board) {
  board.Set(kEEPRMDATA, 1);
  board.Set(kEEPRMCLK, 1);
  // Data falling while the clock is high is the start condition. Raising data before the clock
  // above lets this also serve as a repeated start.
  board.Set(kEEPRMDATA, 0);
  board.Set(kEEPRMCLK, 0);
}

void StopEEPROM(Registers& board) {
  board.Set(kEEPRMCLK, 1);
  board.Set(kEEPRMDATA, 1);
  // The clock falls before the data line, because data falling under a high clock would be another
  // start.
  board.Set(kEEPRMCLK, 0);
  board.Set(kEEPRMDATA, 0);
}

void HostACK(Registers& board) {
  board.Set(kEEPRMDATA, 0);
  Clock(board);
}

// After the last byte read, the high data line is the missing acknowledge that tells the device to
// send no more.
void SlaveACK(Registers& board) {
  board.Set(kEEPRMDATA, 1);
  Clock(board);
}

void SendSlaveAddressWriteEEPROM(Registers& board) {
  SendByte(board, kDeviceWrite);
}
void SendSlaveAddressReadEEPROM(Registers& board) {
  SendByte(board, kDeviceRead);
}
void SendWordAddressEEPROM(Registers& board, int16_t value) {
  SendByte(board, value & 0xFF);
}

// The device presents each bit while the clock is low, and the pulse after sampling brings the
// next. The result is 0 to 255.
int16_t GetWordDataEEPROM(Registers& board) {
  int16_t byte = 0;
  for (int bit = 7; bit >= 0; --bit) {
    board.Set(kEEPRMDATA, 1);  // release the line; it is sampled before the clock pulse
    byte = static_cast<int16_t>(byte | (board.Get(kEEPRMDATA) & 1) << bit);
    Clock(board);
  }
  return byte;
}

korv::Status GetInitParamFromEEPROM(Registers& board, Records& run) {
  StartEEPROM(board);
  // This write transfer carries no data; it just sets the device's internal address, which then
  // advances with each byte read.
  SendSlaveAddressWriteEEPROM(board);
  HostACK(board);
  SendWordAddressEEPROM(board, 0);
  HostACK(board);
  StartEEPROM(board);  // repeated start: reading begins at address 0
  SendSlaveAddressReadEEPROM(board);
  HostACK(board);
  for (int address = 0; address < kEepromBytesRead; ++address) {
    StoreEepromByte(run.eeprom, address, static_cast<uint8_t>(GetWordDataEEPROM(board)));
    if (address + 1 < kEepromBytesRead) {
      HostACK(board);
    } else {
      SlaveACK(board);
    }
  }
  StopEEPROM(board);
  TerminateTexts(run.eeprom);
  // By now the record has been overwritten, even if the check fails; the memory code is set only
  // after a match.
  if (!HeaderCarriesSignature(run.eeprom)) {
    return korv::Error{kMessages[kBoardNotFound], kExitBoardNotFound};
  }
  // The low byte comes first: pe[0] = 0xAA and pe[1] = 0x40 give 0x40AA, hence code 10. An
  // unlisted word stores -1 and still succeeds.
  run.memoryCode = DecodePE(static_cast<uint16_t>(run.eeprom.pe[1] * 256 + run.eeprom.pe[0]));
  return {};
}

int16_t DecodePE(uint16_t value) {
  struct Code {
    uint16_t word;
    int16_t code;
  };
  static constexpr Code kCodes[] = {{0x000A, 0},  {0x000F, 1}, {0x00AA, 2},  {0x00FF, 3},
                                    {0x0AAA, 6},  {0x0FFF, 7}, {0x40AA, 10}, {0xC0FF, 11},
                                    {0xAAAA, 14}, {0xFFFF, 15}};
  for (const Code& code : kCodes) {
    if (code.word == value) return code.code;
  }
  return -1;
}

// Address 0x12 goes out as 0x24 here and as 0x25 for reading, where SendByte drops the bits above
// the eighth.
void SendAddressWrite2401(Registers& board, int16_t address) {
  SendByte(board, static_cast<int16_t>((address & 0x7F) * 2));
}
void SendAddressRead2401(Registers& board, int16_t address) {
  SendByte(board, static_cast<int16_t>(address * 2 + 1));
}

void WriteToEEPROM(Registers& board, int16_t wordAddress, int16_t wordData) {
  char line[64];
  // The casts keep a negative argument at four hex digits instead of eight.
  snprintf(line, sizeof line, "write to EEPROM: 0x%x 0x%x\n", static_cast<uint16_t>(wordAddress),
           static_cast<uint16_t>(wordData));
  Print(line);
  StartEEPROM(board);
  SendAddressWrite2401(board, wordAddress);
  HostACK(board);
  SendByte(board, wordData);
  HostACK(board);
  StopEEPROM(board);
}

int16_t ReadFromEEPROM(Registers& board, int16_t wordAddress) {
  char line[64];
  snprintf(line, sizeof line, "read from EEPROM %x\n", static_cast<uint16_t>(wordAddress));
  Print(line);
  StartEEPROM(board);
  SendAddressRead2401(board, wordAddress);
  HostACK(board);
  int16_t byte = GetWordDataEEPROM(board);
  SlaveACK(board);
  StopEEPROM(board);
  snprintf(line, sizeof line, "EEPROM @ 0x%x -> 0x%x\n", static_cast<uint16_t>(wordAddress), byte);
  Print(line);
  return byte;
}

}  // namespace korv::veldorin
