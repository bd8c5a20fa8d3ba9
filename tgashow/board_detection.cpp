/*
 * Puts each I/O base through three tests until a board fits: a counter that must run, a segment
 * where memory answers to the mask register, and a bit pattern that gives the depth. A base that
 * fails one is passed over. The order matters, since the depth test writes to the segment the
 * memory test found. Those two tests share the mode and mask ports and leave both at 0.
 */
#include "tgashow/board_detection.h"

#include "pc/ports/bus.h"
#include "tgashow/plyxa_registers.h"

namespace tgashow {
namespace {

using pc::ports::InByte;
using pc::ports::OutByte;
using pc::ports::OutWord;
using pc::ports::ReadMemoryWord;
using pc::ports::WriteMemoryWord;

constexpr int kCounterReads = 1000;
constexpr int kCounterChangesNeeded = 20;
constexpr uint8_t kCounterLast = 243;
constexpr int kSteadyReads = 20;

// The M8 lookup entry the test uses: red, index 125.
constexpr uint8_t kSelectLutIndex = 0x72;
constexpr uint8_t kProbeLutIndex = 0x7D;
constexpr uint8_t kSelectLutRed = 0x82;
constexpr uint8_t kProbePattern = 0x7F;

// The index and then the entry's data go through the same port, so DetectM8 repeats this whole
// sequence before each read or write of the entry.
void SelectProbeEntry(uint16_t ioBase) {
  OutByte(uint16_t(ioBase + kControlPort), kSelectLutIndex);
  OutByte(uint16_t(ioBase + kSatHuePort), kProbeLutIndex);
  OutByte(uint16_t(ioBase + kControlPort), kSelectLutRed);
}

void EndTest(uint16_t ioBase) {
  OutByte(uint16_t(ioBase + kModePort), 0);
}

}  // namespace

// The counter may climb by any step up to 243 or drop to exactly 0: 242, 243, 0 passes, 9 then 7
// fails. A port stuck at 0xFF fails on the first read; one stuck at 5 makes a single change where
// 21 are needed.
bool RasterCounterAlive(uint16_t ioBase) {
  uint8_t previous = 0;
  int changes = 0;
  for (int i = 0; i < kCounterReads; ++i) {
    uint8_t value = InByte(uint16_t(ioBase + kModePort));
    if (value > previous) {
      if (value > kCounterLast) return false;
      ++changes;
      previous = value;
    } else if (value < previous) {
      if (value != 0) return false;
      ++changes;  // wrapped
      previous = value;
    }
  }
  return changes > kCounterChangesNeeded;
}

bool MemoryPresent(uint16_t ioBase, uint16_t segment) {
  OutByte(uint16_t(ioBase + kModePort), 1);
  OutWord(uint16_t(ioBase + kMaskPort), 0);
  uint16_t saved = ReadMemoryWord(segment, 0);
  for (int i = 0; i < kSteadyReads; ++i) {
    if (ReadMemoryWord(segment, 0) != saved) {
      EndTest(ioBase);
      return false;
    }
  }
  // A word of all ones may be no memory at all: it must take a 0 first.
  bool allOnes = saved == 0xFFFF;
  if (allOnes) {
    pc::ports::DisableInterrupts();
    WriteMemoryWord(segment, 0, 0);
    if (ReadMemoryWord(segment, 0) != 0) {
      pc::ports::EnableInterrupts();
      EndTest(ioBase);
      return false;
    }
  }
  // Ones in the mask make the board's memory read as ones: a word holding 0x1234 must now give
  // 0xFFFF without being written, while ordinary memory would still give 0x1234.
  OutWord(uint16_t(ioBase + kMaskPort), 0xFFFF);
  bool present = ReadMemoryWord(segment, 0) == 0xFFFF;
  OutWord(uint16_t(ioBase + kMaskPort), 0);
  if (allOnes) {
    WriteMemoryWord(segment, 0, 0xFFFF);
    pc::ports::EnableInterrupts();
  }
  EndTest(ioBase);
  return present;
}

int16_t DetectDepth(uint16_t ioBase, uint16_t segment) {
  uint16_t mask = uint16_t(ioBase + kMaskPort);
  OutByte(uint16_t(ioBase + kModePort), 1);
  OutWord(mask, 0);
  uint16_t saved0 = ReadMemoryWord(segment, 0);
  uint16_t saved2 = ReadMemoryWord(segment, 2);
  WriteMemoryWord(segment, 0, 0xFFFF);
  WriteMemoryWord(segment, 2, 0xFFFF);
  // Bits set in the mask are shielded from writes, so the zeros written next leave ones there. A
  // 16-bit board keeps the mask itself, 0x7FFE; an 8-bit one keeps its low byte twice, 0xFEFE.
  OutWord(mask, 0x7FFE);
  WriteMemoryWord(segment, 0, 0);
  WriteMemoryWord(segment, 2, 0);
  OutWord(mask, 0);

  int16_t depth = -1;
  switch (ReadMemoryWord(segment, 0)) {
    case 0xFEFE:
      depth = DetectM8(ioBase);
      break;
    case 0x7FFE:
      depth = 16;
      break;
    case 0xFFFC: {
      uint16_t high = ReadMemoryWord(segment, 2);
      depth = high == 0x7FFF ? 32 : high == 0xFFFF ? 24 : -1;
      break;
    }
    default:
      break;
  }
  OutWord(mask, 0);
  WriteMemoryWord(segment, 0, saved0);
  WriteMemoryWord(segment, 2, saved2);
  EndTest(ioBase);
  return depth;
}

int16_t DetectM8(uint16_t ioBase) {
  uint16_t data = uint16_t(ioBase + kSatHuePort);
  uint16_t readBack = uint16_t(ioBase + kBankPort);
  SelectProbeEntry(ioBase);
  uint8_t saved = InByte(readBack);
  SelectProbeEntry(ioBase);
  OutByte(data, 0);
  SelectProbeEntry(ioBase);
  if (InByte(readBack) != 0) return 8;
  SelectProbeEntry(ioBase);
  // A port stuck at 0 would pass the first check, so a second value must come back too.
  OutByte(data, kProbePattern);
  SelectProbeEntry(ioBase);
  if (InByte(readBack) != kProbePattern) return 8;
  SelectProbeEntry(ioBase);
  OutByte(data, saved);
  return -8;
}

// With a 16-bit board at 0x220 and a 32-bit one at 0x240, a wanted depth of 32 gives 0x240, while
// 24 gives 0x220 and changes wantedDepth to 16. The sign counts: a board that reports -8 does not
// match a wanted 8.
bool ProbeBoard(int16_t& wantedDepth, uint16_t& ioBase, uint16_t& segment) {
  bool found = false;
  uint16_t firstBase = 0, firstSegment = 0;
  int16_t firstDepth = -1;
  for (uint16_t base : kProbeIoBases) {
    if (!RasterCounterAlive(base)) continue;
    const uint16_t* place = nullptr;
    for (const uint16_t& candidate : kProbeSegments) {
      if (MemoryPresent(base, candidate)) {
        place = &candidate;
        break;
      }
    }
    if (!place) continue;
    int16_t depth = DetectDepth(base, *place);
    if (depth == -1) continue;
    if (!found) {
      found = true;
      firstBase = base, firstSegment = *place, firstDepth = depth;
    }
    if (depth == wantedDepth) {
      ioBase = base, segment = *place;
      return true;
    }
  }
  if (!found) return false;
  ioBase = firstBase, segment = firstSegment, wantedDepth = firstDepth;
  return true;
}

}  // namespace tgashow
