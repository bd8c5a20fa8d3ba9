// What the bus routes accesses to: the simulated machine or real hardware.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/expected.h"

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
  // Fails with what was lost of the state kept for the program (a board
  // file shortened, replaced or removed under it).
  virtual korv::Status CheckState() = 0;
};

// Routes every access to `backend` from now on instead of opening the one
// PC_PORTS names: the seam through which in-process tests put board models
// held in memory on the bus. The caller keeps `backend` alive; Close and
// Release only let go of it, and the next access after them opens the
// PC_PORTS backend. PC_TRACE is not read for it.
void UseBackend(Backend& backend);

// Each gives the backend, or an error saying what stopped it.
korv::Expected<std::unique_ptr<Backend>> OpenSimulatedMachine(const std::string& family);
korv::Expected<std::unique_ptr<Backend>> OpenHardware();

}  // namespace pc::ports
