#include "imgconv/conv/image_store.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace imgconv {

bool xmsDriverFound = false;
uint16_t storeHandle = 0;
int32_t storeCapacity = 0;
uint32_t refillPosition = 0;

namespace {

void (*storeTextScreen)() = nullptr;

uint32_t Even(uint32_t n) {
  return n + (n & 1);
}

}  // namespace

void SetStoreTextScreen(void (*textScreen)()) {
  storeTextScreen = textScreen;
}

void DetectXmsDriver() {
  xmsDriverFound = pc::xms::DriverInstalled();
}

uint8_t QueryStoreSpace(uint16_t& largestKb, uint16_t& totalKb) {
  if (!xmsDriverFound) return kStoreNoDriver;
  return pc::xms::QueryFree(largestKb, totalKb);
}

uint8_t AllocateStore(uint16_t kb) {
  if (!xmsDriverFound) return kStoreNoDriver;
  return pc::xms::Allocate(kb, storeHandle);
}

uint8_t FreeStore() {
  if (!xmsDriverFound) return kStoreNoDriver;
  uint8_t status = pc::xms::Free(storeHandle);
  // A stale handle could name a block that is no longer the store's.
  if (status == 0) storeHandle = 0;
  return status;
}

uint8_t MoveStore(const pc::xms::MoveDescriptor& move) {
  if (!xmsDriverFound) return kStoreNoDriver;
  return pc::xms::Move(move);
}

void OpenStore(int32_t& capacity) {
  uint16_t largestKb = 0, totalKb = 0;
  CheckStoreStatus(QueryStoreSpace(largestKb, totalKb));
  // Below 6 KB the 5 KB held back would leave no room at all.
  if (largestKb < kStoreSmallestBlockKb) CheckStoreStatus(kStoreTooLittle);
  capacity = int32_t(largestKb - 5) * 1020;
  storeCapacity = capacity;
  CheckStoreStatus(AllocateStore(largestKb));
}

void CloseStore() {
  CheckStoreStatus(FreeStore());
}

uint16_t ReadStoreWord(uint32_t offset) {
  uint16_t word = 0;
  CopyFromStore(offset, &word, 2);
  return word;
}

void CopyFromStore(uint32_t offset, void* to, uint32_t length) {
  CheckStoreStatus(MoveStore({length, storeHandle, offset, 0, pc::xms::Address(to)}));
}

void CopyToStore(const void* from, uint32_t offset, uint32_t length) {
  CheckStoreStatus(MoveStore({length, 0, pc::xms::Address(from), storeHandle, offset}));
}

uint32_t FillWindow(std::string_view fileName, uint32_t count, uint32_t destination,
                    uint32_t keepOffset, uint32_t keepLength, uint32_t& endOffset,
                    bool& firstFill) {
  pc::dos::Handle file = 0;
  uint32_t position = 0;
  if (int e = pc::dos::Open(fileName, pc::dos::Access::kRead, file); e != 0) {
    pc::dos::IoErrorStop(e);
  }
  if (int e = pc::dos::Seek(file, int32_t(refillPosition), pc::dos::SeekFrom::kStart, position);
      e != 0) {
    pc::dos::IoErrorStop(e);
  }
  const uint32_t readTotal = FillWindowFrom(
      [file](uint8_t* bytes, uint32_t n) {
        uint32_t got = 0;
        if (int e = pc::dos::Read(file, bytes, n, got); e != 0) pc::dos::IoErrorStop(e);
        return got;
      },
      count, destination, keepOffset, keepLength, endOffset, firstFill);
  pc::dos::Close(file);
  return readTotal;
}

uint32_t FillWindowFrom(const WindowReader& readNext, uint32_t count, uint32_t destination,
                        uint32_t keepOffset, uint32_t keepLength, uint32_t& endOffset,
                        bool& firstFill) {
  // The carry-over holds the unconsumed start of the window, which for the
  // widest lines is more than one transfer chunk.
  std::vector<uint8_t> carryOver(std::max(kFillChunk, Even(keepLength)) + 2);
  std::vector<uint8_t> transfer(kFillChunk + 2);
  if (!firstFill) CopyFromStore(keepOffset, carryOver.data(), Even(keepLength));

  uint32_t chunk = std::min(count, kFillChunk);
  uint32_t cursor = destination;
  uint32_t readTotal = 0;
  while (count > 0) {
    const uint32_t n = readNext(transfer.data(), chunk);
    if (n == 0) break;  // the file ended early: the caller sees the shortfall
    CopyToStore(transfer.data(), cursor, Even(n));
    cursor += n;
    count -= n;
    readTotal += n;
    if (count < kFillChunk) chunk = count;
  }
  if (!firstFill) CopyToStore(carryOver.data(), cursor, Even(keepLength));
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

void CheckStoreStatus(uint8_t status) {
  if (status == 0) return;
  if (storeTextScreen != nullptr) storeTextScreen();
  std::string reason = StoreFailureReason(status);
  pc::dos::ConsoleClear();
  pc::dos::ConsoleSetCursor(9, 9);  // column 10, row 10 counted from 1
  pc::dos::ConsoleWriteLine("Memory failure on host computer: " + reason);
  if (pc::dos::GetEnv("CHKMEM").value_or("") == "ON") pc::dos::ConsoleWriteLine(reason);
  lastKey = pc::input::ReadKey();
  if (storeHandle != 0) FreeStore();
  pc::dos::Terminate(0);
}

}  // namespace imgconv
