// The image store: one block of extended memory per conversion, reached
// through the XMS driver, that holds a sliding window of the input file.
// The converters consume the window from its end towards its start and ask
// for refills that bring in the part of the file in front of it, carrying
// the unconsumed start of the window over behind the new bytes.
// Every failure the driver reports ends the program with the memory-failure
// screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pc/xms/xms.h"

namespace imgconv {

// Store statuses of its own, beside the driver's codes.
inline constexpr uint8_t kStoreNoDriver = 0xF0;   // no XMS driver was found
inline constexpr uint8_t kStoreTooLittle = 0xF1;  // the largest free block is below 6 KB
inline constexpr uint16_t kStoreSmallestBlockKb = 6;

inline constexpr uint32_t kFillChunk = 64000;  // bytes a fill reads and moves at a time

// Global state of the store, one instance for the whole program.
extern bool xmsDriverFound;
extern uint16_t storeHandle;
extern int32_t storeCapacity;
extern uint32_t refillPosition;  // file position the next fill reads from

// Run once at program start: looks for the XMS driver.
void DetectXmsDriver();

uint8_t QueryStoreSpace(uint16_t& largestKb, uint16_t& totalKb);
uint8_t AllocateStore(uint16_t kb);  // sets storeHandle
uint8_t FreeStore();
uint8_t MoveStore(const pc::xms::MoveDescriptor& move);

// Takes the largest free block; capacity = (largest KB - 5) x 1020 bytes,
// a whole number of 24-bit pixels, 32-bit pixels and 6-byte records.
void OpenStore(int32_t& capacity);
void CloseStore();
// The 16-bit word at a store offset.
uint16_t ReadStoreWord(uint32_t offset);
// Moves between the store and the program's memory; `length` must be even.
void CopyFromStore(uint32_t offset, void* to, uint32_t length);
void CopyToStore(const void* from, uint32_t offset, uint32_t length);

// The window fill: reads `count` bytes of `fileName` from refillPosition
// into the store at `destination` (each move rounded up to an even length),
// and unless `firstFill` is set carries `keepLength` bytes from
// `keepOffset` over to right behind them. `endOffset` receives the end of
// what the store now holds; `firstFill` is false afterwards. Ends early at
// the end of the file and returns the bytes read from it.
uint32_t FillWindow(std::string_view fileName, uint32_t count, uint32_t destination,
                    uint32_t keepOffset, uint32_t keepLength, uint32_t& endOffset, bool& firstFill);

// The same fill from any source: `readNext` gives the next bytes from
// refillPosition on, at most the count asked, and 0 at the end.
using WindowReader = std::function<uint32_t(uint8_t* bytes, uint32_t count)>;
uint32_t FillWindowFrom(const WindowReader& readNext, uint32_t count, uint32_t destination,
                        uint32_t keepOffset, uint32_t keepLength, uint32_t& endOffset,
                        bool& firstFill);

// 0 returns; anything else shows the memory-failure screen and ends the
// program.
void CheckStoreStatus(uint8_t status);

// The text for a status on the memory-failure screen.
std::string StoreFailureReason(uint8_t status);

// The memory-failure screen first takes the display back to text; the
// program's screen code installs how (nothing happens by default).
void SetStoreTextScreen(void (*textScreen)());

}  // namespace imgconv
