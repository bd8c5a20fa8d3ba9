// The image store: one block of extended memory per conversion, reached
// through the XMS driver, that holds a sliding window of the input file.
// The converters consume the window from its end towards its start and ask
// for refills that bring in the part of the file in front of it, carrying
// the unconsumed start of the window over behind the new bytes.
// Every failure the driver reports comes back as a store failure
// (conversion_failure.h), which imgconv turns into its memory-failure
// screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "pc/dos/dos.h"
#include "pc/xms/xms.h"

namespace imgconv {

// Store statuses of its own, beside the driver's codes.
inline constexpr uint8_t kStoreNoDriver = 0xF0;   // no XMS driver was found
inline constexpr uint8_t kStoreTooLittle = 0xF1;  // the largest free block is below 6 KB
inline constexpr uint16_t kStoreSmallestBlockKb = 6;

inline constexpr uint32_t kFillChunk = 1 << 20;  // bytes a fill reads at a time

// The store of one conversion: the driver's presence, the block's handle,
// its capacity and the file position the next fill reads from.
class ImageStore {
 public:
  // Looks for the XMS driver; no block is taken yet.
  ImageStore();
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;
  // A block still held (the conversion failed) is given back, whatever
  // the driver says to that.
  ~ImageStore();

  uint8_t Allocate(uint16_t kb);  // the block becomes the store's
  uint8_t Free();
  uint8_t Move(const pc::xms::MoveDescriptor& move) const;

  // Takes the largest free block; capacity = (largest KB - 5) x 1020 bytes,
  // a whole number of 24-bit pixels, 32-bit pixels and 6-byte records.
  korv::Status Open();
  korv::Status Close();
  uint16_t handle() const { return handle_; }
  uint32_t capacity() const { return capacity_; }

  // The `length` bytes at a store offset, in place: the block stays locked
  // while the store is open, and they are the program's to read until the
  // next fill. Beyond the block is the driver's error for a move.
  korv::Expected<const uint8_t*> Bytes(uint32_t offset, uint32_t length);

  // The 16-bit word at a store offset.
  korv::Expected<uint16_t> ReadWord(uint32_t offset);
  // Moves between the store and the program's memory; `length` must be even.
  korv::Status CopyFrom(uint32_t offset, void* to, uint32_t length);
  korv::Status CopyTo(const void* from, uint32_t offset, uint32_t length);

  // Where in the file the next fill starts reading.
  void SetRefillPosition(uint32_t position) { refillPosition_ = position; }
  uint32_t refillPosition() const { return refillPosition_; }

  // The window fill: reads `count` bytes of `fileName` from the refill
  // position straight into the store at `destination`, and unless `firstFill` is set carries
  // `keepLength` bytes from `keepOffset` over to right behind them. `endOffset` receives the end of
  // what the store now holds; `firstFill` is false afterwards. Ends early at the end of the file
  // and returns the bytes read from it; a file that cannot be opened, positioned or read is a DOS
  // failure.
  korv::Expected<uint32_t> FillWindow(std::string_view fileName, uint32_t count,
                                      uint32_t destination, uint32_t keepOffset,
                                      uint32_t keepLength, uint32_t& endOffset, bool& firstFill);

  // The same fill from a file open already, read from the refill position
  // on; the file stays open.
  korv::Expected<uint32_t> FillWindow(pc::dos::Handle file, uint32_t count, uint32_t destination,
                                      uint32_t keepOffset, uint32_t keepLength,
                                      uint32_t& endOffset, bool& firstFill);

  // The same fill from any source: `readNext` gives the next bytes from
  // the refill position on, at most the count asked, and 0 at the end.
  using WindowReader = std::function<korv::Expected<uint32_t>(uint8_t* bytes, uint32_t count)>;
  korv::Expected<uint32_t> FillWindowFrom(const WindowReader& readNext, uint32_t count,
                                          uint32_t destination, uint32_t keepOffset,
                                          uint32_t keepLength, uint32_t& endOffset,
                                          bool& firstFill);

  // Success for status 0; any other status is a store failure.
  static korv::Status Check(uint8_t status);

 private:
  // Where `length` bytes from `offset` lie in the locked block; outside it,
  // the store failure a move there would give.
  korv::Expected<uint8_t*> InBlock(uint32_t offset, uint32_t length, bool source);

  bool driverFound_;
  uint16_t handle_ = 0;
  uint8_t* block_ = nullptr;  // the locked block, while the store is open
  uint32_t blockSize_ = 0;
  uint32_t capacity_ = 0;
  uint32_t refillPosition_ = 0;
};

// The free extended memory, or kStoreNoDriver without a driver: what a
// store opened now would find.
uint8_t QueryStoreSpace(uint16_t& largestKb, uint16_t& totalKb);

// The text for a status on the memory-failure screen.
std::string StoreFailureReason(uint8_t status);

}  // namespace imgconv
