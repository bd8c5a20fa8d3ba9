// The program side of the PLYXA+, step for step as a board program drives
// it: indirect access with MOD off, the legacy INAE enable, the two-wire bus
// as read-modify-writes of register 0x91, EEPROM reads, DAC messages and PLL
// loads. Tests use it to check that the board model answers that protocol.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/boards/board.h"

namespace pc::boards::testing {

class PlyxaPlusDriver {
 public:
  PlyxaPlusDriver(Board& board, uint16_t io) : board_(board), io_(io) {}

  uint8_t In(uint16_t offset) {
    uint8_t value = 0xFF;
    board_.ReadPort(uint16_t(io_ + offset), value);
    return value;
  }
  void Out(uint16_t offset, uint8_t value) { board_.WritePort(uint16_t(io_ + offset), value); }

  void Select(uint8_t index) {
    Out(0xC00, In(0x402) & 0xBF);
    Out(0x401, index);
  }
  uint8_t ReadByte(uint8_t index) {
    Select(index);
    return In(0xC02);
  }
  void WriteByte(uint8_t index, uint8_t value) {
    Select(index);
    Out(0xC02, value);
  }
  uint16_t ReadWord(uint8_t index) {
    Select(index);
    uint8_t high = In(0xC03);
    return uint16_t(high * 256 + In(0xC02));
  }
  void WriteWord(uint8_t index, uint16_t value) {
    Select(index);
    Out(0xC02, uint8_t(value));
    Out(0xC03, uint8_t(value >> 8));
  }
  void SetOldINAE() {
    Out(0xC00, In(0x402) & 0xBF);
    Out(0x401, 0x90);
    Out(0xC00, In(0x402) | 0x40);
    Out(0x401, 0x08);
    Out(0xC00, In(0x402) & 0xBF);
  }
  void InitDirectRegisters() {
    for (uint16_t i = 0; i < 4; ++i) {
      for (uint16_t group : {0x000, 0x400, 0x800, 0xC00}) Out(uint16_t(group + i), 0);
    }
  }

  // Two-wire bus lines, each change one read-modify-write of register 0x91.
  void Clock(int level) { WriteByte(0x91, uint8_t((ReadByte(0x91) & ~0x40) | (level << 6))); }
  void Data(int level) { WriteByte(0x91, uint8_t((ReadByte(0x91) & ~0x80) | (level << 7))); }
  int DataLine() { return ReadByte(0x91) >> 7; }

  void Start() { Data(1), Clock(1), Data(0), Clock(0); }
  void Stop() { Clock(1), Data(1), Clock(0), Data(0); }
  void HostAck() { Data(0), Clock(1), Clock(0); }
  void SlaveAck() { Data(1), Clock(1), Clock(0); }
  void SendByte(uint8_t value) {
    for (int bit = 7; bit >= 0; --bit) Data((value >> bit) & 1), Clock(1), Clock(0);
  }
  uint8_t GetByte() {
    int value = 0;
    for (int bit = 7; bit >= 0; --bit) {
      Data(1);
      value |= DataLine() << bit;  // sampled while the clock is still low
      Clock(1), Clock(0);
    }
    return uint8_t(value);
  }
  std::vector<uint8_t> ReadEeprom(int count) {
    Start(), SendByte(0xA0), HostAck(), SendByte(0), HostAck();
    Start(), SendByte(0xA1), HostAck();
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
      bytes.push_back(GetByte());
      i + 1 < count ? HostAck() : SlaveAck();
    }
    Stop();
    return bytes;
  }

  void StartDac() { Data(1), Clock(1), Data(0), Clock(0); }
  void StopDac() { Clock(1), Data(1); }
  void SendDacData(uint8_t value) { SendByte(value), Data(0), Clock(1), Clock(0); }
  void DacMessage(uint8_t address, int channel, uint8_t value) {
    StartDac(), SendDacData(address), SendDacData(uint8_t(0xF0 | channel)), SendDacData(value);
    StopDac();
  }
  void PllLoadEnable(int level) {
    WriteByte(0xDE, uint8_t((ReadByte(0xDE) & ~0x08) | ((level & 1) << 3)));
  }
  void LoadPll(uint16_t word, int select) {
    for (int bit = 13; bit >= 0; --bit) Data((word >> bit) & 1), Clock(1), Clock(0);
    Data(select ? 1 : 0), Clock(1), Clock(0);
    PllLoadEnable(1), PllLoadEnable(0);
  }
  void LoadBothPllWords(uint16_t word0, uint16_t word1) {
    StartDac(), PllLoadEnable(0);
    LoadPll(word0, 0), LoadPll(word1, 1);
    StopDac();
  }

 private:
  Board& board_;
  uint16_t io_;
};

}  // namespace pc::boards::testing
