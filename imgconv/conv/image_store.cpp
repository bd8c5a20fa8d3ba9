/*
 * Holds a window of the input in one locked block of extended memory and slides it towards the
 * file's start. Open sizes, allocates and locks the block; Close, or the destructor after a
 * failure, unlocks and frees it. The fills lead into one another: by name to by handle, and by
 * handle to FillWindowFrom, which does the work for any reader. New bytes are read straight into
 * the block through InBlock, while the carried bytes travel by driver moves. Driver statuses
 * become errors in Check.
 */
#include "imgconv/conv/image_store.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "imgconv/conv/conversion_failure.h"
#include "pc/dos/dos.h"

namespace imgconv {

namespace {

// XMS moves take even lengths only, so 7 becomes 8 and 8 stays 8.
uint32_t Even(uint32_t n) {
  return n + (n & 1);
}

}  // namespace

ImageStore::ImageStore() : driverFound_(pc::xms::DriverInstalled()) {}

ImageStore::~ImageStore() {
  if (handle_ != 0) Free();
}

uint8_t QueryStoreSpace(uint16_t& largestKb, uint16_t& totalKb) {
  if (!pc::xms::DriverInstalled()) return kStoreNoDriver;
  return pc::xms::QueryFree(largestKb, totalKb);
}

uint8_t ImageStore::Allocate(uint16_t kb) {
  if (!driverFound_) return kStoreNoDriver;
  return pc::xms::Allocate(kb, handle_);
}

// The driver refuses to free a locked block, so the unlock comes first. Clearing block_ right
// after it means that a second call, made because the free itself failed, doesn't unlock again. If
// the unlock fails, both handle_ and block_ stay as they were.
uint8_t ImageStore::Free() {
  if (!driverFound_) return kStoreNoDriver;
  if (block_ != nullptr) {
    if (uint8_t status = pc::xms::Unlock(handle_); status != 0) return status;
    block_ = nullptr;
  }
  uint8_t status = pc::xms::Free(handle_);
  // A stale handle could name a block that is no longer the store's.
  if (status == 0) handle_ = 0;
  return status;
}

uint8_t ImageStore::Move(const pc::xms::MoveDescriptor& move) const {
  if (!driverFound_) return kStoreNoDriver;
  return pc::xms::Move(move);
}

korv::Status ImageStore::Open() {
  uint16_t largestKb = 0, totalKb = 0;
  KORV_TRY(Check(driverFound_ ? pc::xms::QueryFree(largestKb, totalKb) : kStoreNoDriver));
  // Below 6 KB the 5 KB held back would leave no room at all.
  if (largestKb < kStoreSmallestBlockKb) return StoreFailure(kStoreTooLittle);
  // A 64 KB block gives 59 x 1020 = 60180 bytes of capacity out of 65536. The check above keeps
  // the factor at 1 or more; a smaller block would wrap to a huge unsigned number.
  capacity_ = uint32_t(largestKb - 5) * 1020;
  // From here handle_ is set, so if the lock below fails the destructor still gives the block
  // back.
  KORV_TRY(Check(Allocate(largestKb)));
  // Locked, the block is read and filled in place rather than through
  // moves to and from a buffer of the program's.
  KORV_TRY(Check(pc::xms::Lock(handle_, block_)));
  blockSize_ = uint32_t(largestKb) * 1024;
  return {};
}

korv::Status ImageStore::Close() {
  return Check(Free());
}

// The offset is tested before the length so that blockSize_ - offset can't wrap, and the length is
// compared with what remains because offset + length could overflow. In a block of 6144 bytes,
// offset 6000 leaves 144, so a length of 200 is refused. An offset equal to blockSize_ passes with
// length 0.
korv::Expected<uint8_t*> ImageStore::InBlock(uint32_t offset, uint32_t length, bool source) {
  if (block_ == nullptr) {
    return StoreFailure(source ? pc::xms::kInvalidSourceHandle : pc::xms::kInvalidDestHandle);
  }
  if (offset > blockSize_) {
    return StoreFailure(source ? pc::xms::kInvalidSourceOffset : pc::xms::kInvalidDestOffset);
  }
  if (length > blockSize_ - offset) return StoreFailure(pc::xms::kInvalidLength);
  return block_ + offset;
}

korv::Expected<const uint8_t*> ImageStore::Bytes(uint32_t offset, uint32_t length) {
  korv::Expected<uint8_t*> bytes = InBlock(offset, length, true);
  if (!bytes) return bytes.GetError();
  return *bytes;
}

korv::Expected<uint16_t> ImageStore::ReadWord(uint32_t offset) {
  uint16_t word = 0;
  KORV_TRY(CopyFrom(offset, &word, 2));
  return word;
}

korv::Status ImageStore::CopyFrom(uint32_t offset, void* to, uint32_t length) {
  // In a move, handle 0 stands for the program's own memory, and the offset beside it is then an
  // address instead of a place in a block. CopyTo has the two sides swapped.
  return Check(Move({length, handle_, offset, 0, pc::xms::Address(to)}));
}

korv::Status ImageStore::CopyTo(const void* from, uint32_t offset, uint32_t length) {
  return Check(Move({length, 0, pc::xms::Address(from), handle_, offset}));
}

korv::Expected<uint32_t> ImageStore::FillWindow(std::string_view fileName, uint32_t count,
                                                uint32_t destination, uint32_t keepOffset,
                                                uint32_t keepLength, uint32_t& endOffset,
                                                bool& firstFill) {
  pc::dos::Handle file = 0;
  if (int e = pc::dos::Open(fileName, pc::dos::Access::kRead, file); e != 0) return DosFailure(e);
  // The result is kept rather than returned at once, so that the file is closed after a failed
  // fill too.
  korv::Expected<uint32_t> readTotal =
      FillWindow(file, count, destination, keepOffset, keepLength, endOffset, firstFill);
  pc::dos::Close(file);
  return readTotal;
}

korv::Expected<uint32_t> ImageStore::FillWindow(pc::dos::Handle file, uint32_t count,
                                                uint32_t destination, uint32_t keepOffset,
                                                uint32_t keepLength, uint32_t& endOffset,
                                                bool& firstFill) {
  uint32_t position = 0;
  // A fill doesn't advance refillPosition_, so the caller sets it before each one; otherwise the
  // same part of the file is read again.
  if (int e = pc::dos::Seek(file, int32_t(refillPosition_), pc::dos::SeekFrom::kStart, position);
      e != 0) {
    return DosFailure(e);
  }
  return FillWindowFrom(
      [file](uint8_t* bytes, uint32_t n) -> korv::Expected<uint32_t> {
        uint32_t got = 0;
        if (int e = pc::dos::Read(file, bytes, n, got); e != 0) return DosFailure(e);
        return got;
      },
      count, destination, keepOffset, keepLength, endOffset, firstFill);
}

// The reader must already stand at the right place, since refillPosition_ isn't consulted here. A
// failure returns before endOffset and firstFill are changed, but the window may by then be partly
// overwritten.
korv::Expected<uint32_t> ImageStore::FillWindowFrom(const WindowReader& readNext, uint32_t count,
                                                    uint32_t destination, uint32_t keepOffset,
                                                    uint32_t keepLength, uint32_t& endOffset,
                                                    bool& firstFill) {
  // The unconsumed start of the window waits aside while the new bytes
  // are read over it.
  std::vector<uint8_t> carryOver(Even(keepLength) + 2);
  if (!firstFill) KORV_TRY(CopyFrom(keepOffset, carryOver.data(), Even(keepLength)));

  uint32_t chunk = std::min(count, kFillChunk);
  uint32_t cursor = destination;
  uint32_t readTotal = 0;
  while (count > 0) {
    // As far into the block as a move of the chunk, rounded up to an even
    // length, may reach.
    korv::Expected<uint8_t*> into = InBlock(cursor, Even(chunk), false);
    if (!into) return into.GetError();
    korv::Expected<uint32_t> n = readNext(*into, chunk);
    if (!n) return n.GetError();
    if (*n == 0) break;  // the file ended early: the caller sees the shortfall
    cursor += *n;
    count -= *n;
    readTotal += *n;
    // The chunk never exceeds what is still wanted, even after short reads. A count of 2500000 is
    // asked for as 1048576, 1048576 and then 402848 bytes.
    if (count < kFillChunk) chunk = count;
  }
  // The carried bytes go to where reading really stopped, so an early end of file leaves no gap
  // before them. With destination 0, 1000 bytes read and keepLength 7, 8 bytes are moved to offset
  // 1000 but endOffset becomes 1007, leaving the padding byte outside the window.
  if (!firstFill) KORV_TRY(CopyTo(carryOver.data(), cursor, Even(keepLength)));
  endOffset = cursor + (firstFill ? 0 : keepLength);
  firstFill = false;
  return readTotal;
}

std::string StoreFailureReason(uint8_t status) {
  switch (status) {
    case 0x80:
      return "the function is not implemented";
    case 0x81:
      return "a VDISK device is detected";
    case 0x82:
      return "an A20 error occurs";
    case 0xA0:
      return "all extended memory is allocated";
    case 0xA3:
      return "SourceHandle is invalid";
    case 0xA4:
      return "SourcePtr is invalid";
    case 0xA5:
      return "DestHandle is invalid";
    case 0xA6:
      return "DestPtr is invalid";
    case 0xA7:
      return "BlockLen is invalid";
    case 0xA8:
      return "SourcePtr and DestPtr contain an invalid overlap";
    case 0xA9:
      return "a memory parity error occurs";
    case kStoreNoDriver:
      return "no XMS driver is installed";
    case kStoreTooLittle:
      return "less than 6 KB of extended memory is free";
    default: {
      char text[40];
      std::snprintf(text, sizeof text, "the driver reports error %02Xh", unsigned(status));
      return text;
    }
  }
}

korv::Error StoreFailure(uint8_t status) {
  // The added 0x100 keeps store codes clear of DOS error numbers: status A0h becomes 1A0h, and
  // StoreStatus subtracts it again.
  return korv::Error{StoreFailureReason(status), kStoreFailure + status};
}

korv::Status ImageStore::Check(uint8_t status) {
  if (status == 0) return {};
  return StoreFailure(status);
}

}  // namespace imgconv
