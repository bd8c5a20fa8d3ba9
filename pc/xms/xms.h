// The XMS 2.0 driver stand-in: extended memory in handles, reached through
// functions 08h (query), 09h (allocate), 0Ah (free), 0Bh (move), 0Ch (lock)
// and 0Dh (unlock), with the driver's error codes. Its size comes from PC_XMS_KB (KB, at most 65535;
// 0 means no driver). Blocks are anonymous mappings, so memory is only
// touched where a program writes.
#pragma once

#include <cstdint>

namespace pc::xms {

// Driver error codes, as the driver leaves them in BL.
inline constexpr uint8_t kOk = 0x00;
inline constexpr uint8_t kNotImplemented = 0x80;
inline constexpr uint8_t kAllAllocated = 0xA0;
inline constexpr uint8_t kNoHandlesLeft = 0xA1;
inline constexpr uint8_t kInvalidHandle = 0xA2;
inline constexpr uint8_t kInvalidSourceHandle = 0xA3;
inline constexpr uint8_t kInvalidSourceOffset = 0xA4;
inline constexpr uint8_t kInvalidDestHandle = 0xA5;
inline constexpr uint8_t kInvalidDestOffset = 0xA6;
inline constexpr uint8_t kInvalidLength = 0xA7;
inline constexpr uint8_t kInvalidOverlap = 0xA8;
inline constexpr uint8_t kBlockNotLocked = 0xAA;
inline constexpr uint8_t kBlockLocked = 0xAB;
inline constexpr uint8_t kLockCountOverflow = 0xAC;

// Extended memory when PC_XMS_KB is not set: conversions are as fast as
// with any larger block, and their peak memory stays a few MB
// (bench/README.md).
inline constexpr uint16_t kDefaultKb = 1024;
inline constexpr uint16_t kMaxHandles = 32;

// The extended memory move structure of function 0Bh. With a handle of 0
// the offset is a pointer into the program's own memory (a real-mode
// segment:offset on a PC, an address here).
struct MoveDescriptor {
  uint32_t length = 0;  // bytes, must be even
  uint16_t sourceHandle = 0;
  uintptr_t sourceOffset = 0;
  uint16_t destHandle = 0;
  uintptr_t destOffset = 0;
};

inline uintptr_t Address(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

// True when the driver is present (PC_XMS_KB is not 0).
bool DriverInstalled();

// Function 08h: largest free block and total free memory in KB.
// Returns kOk, kAllAllocated when nothing is free, or kNotImplemented
// without a driver.
uint8_t QueryFree(uint16_t& largestKb, uint16_t& totalKb);
// Function 09h: a block of `kb` KB. kAllAllocated when it does not fit,
// kNoHandlesLeft when every handle is in use.
uint8_t Allocate(uint16_t kb, uint16_t& handle);
// Function 0Ah.
uint8_t Free(uint16_t handle);
// Function 0Bh.
uint8_t Move(const MoveDescriptor& move);
// Function 0Ch: the block's address, valid while the block stays locked;
// a locked block is not freed (kBlockLocked). Locks are counted, up to 255.
uint8_t Lock(uint16_t handle, uint8_t*& address);
// Function 0Dh: kBlockNotLocked when the block holds no lock.
uint8_t Unlock(uint16_t handle);

// Forgets every block and reads PC_XMS_KB again (tests change it).
void Reset();

}  // namespace pc::xms
