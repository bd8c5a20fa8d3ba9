// What the bus routes accesses to: the simulated machine or real hardware.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pc::ports {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual uint8_t InByte(uint16_t port) = 0;
  virtual void OutByte(uint16_t port, uint8_t value) = 0;
  virtual uint16_t InWord(uint16_t port) = 0;
  virtual void OutWord(uint16_t port, uint16_t value) = 0;
  virtual uint8_t ReadMemoryByte(uint32_t linear) = 0;
  virtual void WriteMemoryByte(uint32_t linear, uint8_t value) = 0;
  virtual uint16_t ReadMemoryWord(uint32_t linear) = 0;
  virtual void WriteMemoryWord(uint32_t linear, uint16_t value) = 0;
  // 0, or -1 with `error` saying what was lost of the state kept for the
  // program (a board file shortened, replaced or removed under it).
  virtual int CheckState(std::string& error) = 0;
};

// Each returns 0, or -1 with `error` saying what stopped it.
int OpenSimulatedMachine(const std::string& family, std::unique_ptr<Backend>& backend,
                         std::string& error);
int OpenHardware(std::unique_ptr<Backend>& backend, std::string& error);

}  // namespace pc::ports
