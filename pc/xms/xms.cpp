/*
 * Hands out blocks of memory by handle and copies between them and the program's own memory. All
 * state sits in one process-wide driver, whose size is read from the environment at the first call
 * after start or Reset. The public functions therefore go through Configured before they look up a
 * handle, and answer kNotImplemented when the size is 0. The sum of the allocated blocks never
 * exceeds that size.
 */
#include "pc/xms/xms.h"

#include <sys/mman.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc::xms {
namespace {

struct Block {
  uint8_t* memory = nullptr;
  uint32_t size = 0;  // bytes
  // What allocatedKb was charged for this block, given back by Free.
  uint16_t kb = 0;
  bool used = false;
  // Free refuses the block until this is back to 0.
  uint8_t locks = 0;
};

struct Driver {
  bool configured = false;
  uint16_t totalKb = 0;
  uint32_t allocatedKb = 0;
  std::array<Block, kMaxHandles + 1> blocks{};  // index = handle; 0 is never a handle
};

Driver driver;

uint16_t ConfiguredKb() {
  const char* text = std::getenv("PC_XMS_KB");
  if (text == nullptr || *text == '\0') return kDefaultKb;
  char* end = nullptr;
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  long kb = std::strtol(text, &end, 10);
  // "300k" stops at the k and text without digits stops at its start, so both leave *end non-zero
  // and are refused.
  if (errno != 0 || *end != '\0' || kb < 0 || kb > 65535) {
    std::fprintf(stderr, "PC_XMS_KB=%s is not a size from 0 to 65535 KB; using %u KB\n", text,
                 unsigned(kDefaultKb));
    return kDefaultKb;
  }
  return uint16_t(kb);
}

Driver& Configured() {
  if (!driver.configured) {
    driver.configured = true;
    driver.totalKb = ConfiguredKb();
  }
  return driver;
}

// The block of a handle in use, or null for 0, a number above kMaxHandles or a freed handle.
const Block* Find(uint16_t handle) {
  if (handle == 0 || handle > kMaxHandles) return nullptr;
  const Block& b = driver.blocks[handle];
  return b.used ? &b : nullptr;
}

// Where one side of a move starts, or the side's error code.
uint8_t Resolve(uint16_t handle, uintptr_t offset, uint32_t length, bool source, uint8_t*& at) {
  if (handle == 0) {
    at = reinterpret_cast<uint8_t*>(offset);
    return kOk;
  }
  const Block* b = Find(handle);
  if (b == nullptr) return source ? kInvalidSourceHandle : kInvalidDestHandle;
  // The offset is checked first so that the subtraction below cannot wrap. An offset equal to the
  // size passes and leaves room for a length of 0 only.
  if (offset > b->size) return source ? kInvalidSourceOffset : kInvalidDestOffset;
  if (length > b->size - offset) return kInvalidLength;
  at = b->memory + offset;
  return kOk;
}

}  // namespace

bool DriverInstalled() {
  return Configured().totalKb != 0;
}

uint8_t QueryFree(uint16_t& largestKb, uint16_t& totalKb) {
  Driver& d = Configured();
  if (d.totalKb == 0) return kNotImplemented;
  // Every block is a mapping of its own, so free memory never fragments.
  uint16_t free = uint16_t(d.totalKb - d.allocatedKb);
  largestKb = free;
  totalKb = free;
  return free == 0 ? kAllAllocated : kOk;
}

uint8_t Allocate(uint16_t kb, uint16_t& handle) {
  Driver& d = Configured();
  if (d.totalKb == 0) return kNotImplemented;
  if (kb > d.totalKb - d.allocatedKb) return kAllAllocated;
  for (uint16_t h = 1; h <= kMaxHandles; ++h) {
    Block& b = d.blocks[h];
    if (b.used) continue;
    // A slot counts as taken only once used is set, so a failed mapping below leaves it free
    // although its size was written.
    b.size = uint32_t(kb) * 1024;
    b.memory = nullptr;
    // mmap refuses a length of 0, so a block of 0 KB has a handle but no memory, and Lock gives
    // null as its address.
    if (b.size != 0) {
      void* m = mmap(nullptr, b.size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (m == MAP_FAILED) return kAllAllocated;
      b.memory = static_cast<uint8_t*>(m);
    }
    b.kb = kb;
    b.used = true;
    d.allocatedKb += kb;
    handle = h;
    return kOk;
  }
  return kNoHandlesLeft;
}

uint8_t Free(uint16_t handle) {
  Driver& d = Configured();
  if (d.totalKb == 0) return kNotImplemented;
  if (Find(handle) == nullptr) return kInvalidHandle;
  Block& b = d.blocks[handle];
  if (b.locks != 0) return kBlockLocked;
  if (b.memory != nullptr) munmap(b.memory, b.size);
  d.allocatedKb -= b.kb;
  // Clears the size too, so it has to follow the munmap that needs it.
  b = Block{};
  return kOk;
}

uint8_t Move(const MoveDescriptor& move) {
  if (Configured().totalKb == 0) return kNotImplemented;
  if (move.length % 2 != 0) return kInvalidLength;
  uint8_t* from = nullptr;
  uint8_t* to = nullptr;
  uint8_t status = Resolve(move.sourceHandle, move.sourceOffset, move.length, true, from);
  // When both sides are wrong, the source's error is the one returned.
  if (status != kOk) return status;
  status = Resolve(move.destHandle, move.destOffset, move.length, false, to);
  if (status != kOk) return status;
  if (move.length == 0) return kOk;
  // The driver copies forwards: a destination inside the source range
  // behind its start would read bytes already overwritten.
  if (move.sourceHandle != 0 && move.sourceHandle == move.destHandle && from < to &&
      to < from + move.length) {
    return kInvalidOverlap;
  }
  // For 100 bytes from offset 0, destination 50 was refused above, while 100 just clears the
  // source. Moving towards lower offsets may still overlap, as may two plain pointers, hence
  // memmove.
  std::memmove(to, from, move.length);
  return kOk;
}

uint8_t Lock(uint16_t handle, uint8_t*& address) {
  if (Configured().totalKb == 0) return kNotImplemented;
  if (Find(handle) == nullptr) return kInvalidHandle;
  Block& b = driver.blocks[handle];
  // One more would wrap the 8-bit count to 0 and let Free take a block still in use.
  if (b.locks == 255) return kLockCountOverflow;
  ++b.locks;
  address = b.memory;
  return kOk;
}

uint8_t Unlock(uint16_t handle) {
  if (Configured().totalKb == 0) return kNotImplemented;
  if (Find(handle) == nullptr) return kInvalidHandle;
  Block& b = driver.blocks[handle];
  if (b.locks == 0) return kBlockNotLocked;
  --b.locks;
  return kOk;
}

// Unmaps locked blocks as well, so addresses from Lock are dead afterwards.
void Reset() {
  for (uint16_t h = 1; h <= kMaxHandles; ++h) {
    Block& b = driver.blocks[h];
    if (b.used && b.memory != nullptr) munmap(b.memory, b.size);
    b = Block{};
  }
  driver.allocatedKb = 0;
  driver.configured = false;
}

}  // namespace pc::xms
