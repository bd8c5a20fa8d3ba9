// The XMS 2.0 driver stand-in: extended memory in handles, reached through
// functions 08h (query), 09h (allocate), 0Ah (free) and 0Bh (move).
// Its size comes from PC_XMS_KB (KB, at most 65535; 0 means no driver).
#pragma once

#include <cstdint>

namespace pc::xms {

// Driver error codes, as the driver returns them in BL.
inline constexpr uint8_t kAllAllocated = 0xA0;
inline constexpr uint8_t kNoHandlesLeft = 0xA1;
inline constexpr uint8_t kInvalidHandle = 0xA2;
inline constexpr uint8_t kInvalidSourceHandle = 0xA3;
inline constexpr uint8_t kInvalidSourceOffset = 0xA4;
inline constexpr uint8_t kInvalidDestHandle = 0xA5;
inline constexpr uint8_t kInvalidDestOffset = 0xA6;
inline constexpr uint8_t kInvalidLength = 0xA7;
inline constexpr uint8_t kInvalidOverlap = 0xA8;

// Extended memory when PC_XMS_KB is not set.
inline constexpr uint16_t kDefaultKb = 4096;

// True when the driver is present (PC_XMS_KB is not 0).
bool DriverInstalled();

}  // namespace pc::xms
