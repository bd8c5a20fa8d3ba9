// One simulated board on the PC's bus. A board decodes its own ports and its
// own memory window; whatever it does not decode it leaves alone, and the
// bus then reads 0xFF. A board's whole state lives in a plain struct that
// the machine maps from the board's file, so the next program finds the
// board as the last one left it.
#pragma once

#include <cstdint>
#include <string>

namespace pc::boards {

class Board {
 public:
  virtual ~Board() = default;

  // Port accesses; return false when the port is not the board's.
  virtual bool ReadPort(uint16_t port, uint8_t& value) = 0;
  virtual bool WritePort(uint16_t port, uint8_t value) = 0;
  // Word accesses default to the low byte at `port`, then the high byte at
  // `port + 1`; a board whose registers are word-wide overrides them.
  virtual bool ReadPortWord(uint16_t port, uint16_t& value);
  virtual bool WritePortWord(uint16_t port, uint16_t value);

  // Real-mode memory, by linear address; false when not in the board's window.
  virtual bool ReadMemory(uint32_t linear, uint8_t& value) {
    return (void)linear, (void)value, false;
  }
  virtual bool WriteMemory(uint32_t linear, uint8_t value) {
    return (void)linear, (void)value, false;
  }
  virtual bool ReadMemoryWord(uint32_t linear, uint16_t& value);
  virtual bool WriteMemoryWord(uint32_t linear, uint16_t value);

  // The board as new: registers and frame memory.
  virtual void Reset() = 0;
  // The board's state as one JSON object (kind, io, memory, ...).
  virtual std::string DumpJson() const = 0;
};

}  // namespace pc::boards
