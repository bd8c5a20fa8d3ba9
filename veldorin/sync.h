// The two sync generators: the old one (active area and phases, a few word
// registers) and the new one (horizontal and vertical timing counters,
// blanking, burst gate and control words). Setters of whole new-generator
// registers keep only the register's width and write zeros above it.
#pragma once

#include "veldorin/records.h"
#include "veldorin/registers.h"

namespace korv::veldorin {

// ---- Old sync generator (0x00 to 0x16) ------------------------------------
// Written as whole words with the value as it is; the counters read back
// five bits wide.
inline constexpr Field kOldSyncHAS = WordField("OldSyncHAS", 0x00, 0, 5, Update::kWholeUnmasked);
inline constexpr Field kOldSyncHAE = WordField("OldSyncHAE", 0x01, 0, 5, Update::kWholeUnmasked);
inline constexpr Field kOldSyncVAS = WordField("OldSyncVAS", 0x02, 0, 5, Update::kWholeUnmasked);
inline constexpr Field kOldSyncVAE = WordField("OldSyncVAE", 0x03, 0, 5, Update::kWholeUnmasked);
inline constexpr Field kOldSyncHPS = WordField("OldSyncHPS", 0x08, 0, 5, Update::kWholeUnmasked);
inline constexpr Field kOldSyncMR = ByteField("OldSyncMR", 0x14, 0, 2, Update::kWhole);
inline constexpr Field kOldSyncOHP = WordField("OldSyncOHP", 0x16, 0, 5, Update::kWholeUnmasked);

// ---- New sync generator (0x40 to 0x53) ------------------------------------
inline constexpr Field kNewSyncVT = WordField("NewSyncVT", 0x40, 0, 11, Update::kWhole);
inline constexpr Field kNewSyncHT = WordField("NewSyncHT", 0x41, 0, 9, Update::kWhole);
// The low half of 0x42 and 0x4B holds a narrower field; its setter keeps the
// high byte and clears the rest of the low byte. The high-half fields keep
// the low byte and clear bits 14 and 15.
inline constexpr Field kNewSyncVS = WordField("NewSyncVS", 0x42, 0, 4, Update::kMergeHalf);
inline constexpr Field kNewSyncHS = WordField("NewSyncHS", 0x42, 8, 6, Update::kMergeHalf);
inline constexpr Field kNewSyncHP = WordField("NewSyncHP", 0x43, 0, 10, Update::kWhole);
inline constexpr Field kNewSyncVBE = WordField("NewSyncVBE", 0x44, 0, 11, Update::kWhole);
inline constexpr Field kNewSyncHBS = WordField("NewSyncHBS", 0x45, 0, 10, Update::kWhole);
inline constexpr Field kNewSyncHBE = WordField("NewSyncHBE", 0x46, 0, 10, Update::kWhole);
inline constexpr Field kNewSyncVAS = WordField("NewSyncVAS", 0x47, 0, 11, Update::kWhole);
inline constexpr Field kNewSyncVAE = WordField("NewSyncVAE", 0x48, 0, 11, Update::kWhole);
inline constexpr Field kNewSyncHAS = WordField("NewSyncHAS", 0x49, 0, 10, Update::kWhole);
inline constexpr Field kNewSyncHAE = WordField("NewSyncHAE", 0x4A, 0, 10, Update::kWhole);
inline constexpr Field kNewSyncBGHS = WordField("NewSyncBGHS", 0x4B, 0, 7, Update::kMergeHalf);
inline constexpr Field kNewSyncBGHW = WordField("NewSyncBGHW", 0x4B, 8, 6, Update::kMergeHalf);
inline constexpr Field kNewSyncSGC1 = WordField("NewSyncSGC1", 0x4C, 0, 16, Update::kWholeUnmasked);
// SDEL and BDEL are set four bits wide, but read back as one bit each:
// bit 0 and bit 4 of the register, where they lie.
inline constexpr Field kNewSyncSDEL = ReadingLowestBitInPlace(WordField("NewSyncSDEL", 0x4C, 0, 4));
inline constexpr Field kNewSyncBDEL = ReadingLowestBitInPlace(WordField("NewSyncBDEL", 0x4C, 4, 4));
inline constexpr Field kNewSyncACTDEL = WordField("NewSyncACTDEL", 0x4C, 8, 1);
inline constexpr Field kNewSyncNRRQ = WordField("NewSyncNRRQ", 0x4C, 9, 1);
inline constexpr Field kNewSyncSGC2 = WordField("NewSyncSGC2", 0x4D, 0, 16, Update::kWholeUnmasked);
inline constexpr Field kNewSyncOTPE = WordField("NewSyncOTPE", 0x4D, 0, 1);
inline constexpr Field kNewSyncBGM = WordField("NewSyncBGM", 0x4D, 1, 1);
inline constexpr Field kNewSyncNISF = WordField("NewSyncNISF", 0x4D, 2, 2);
inline constexpr Field kNewSyncNSYNC = WordField("NewSyncNSYNC", 0x4D, 4, 1);
inline constexpr Field kNewSyncVIDENB = WordField("NewSyncVIDENB", 0x4D, 5, 1);
inline constexpr Field kNewSyncRFENB = WordField("NewSyncRFENB", 0x4D, 6, 1);
inline constexpr Field kNewSyncSGENB = WordField("NewSyncSGENB", 0x4D, 7, 1);
inline constexpr Field kNewSyncSGStatus =
    ReadOnlyField("NewSyncSGStatus", WordRegister(0x4E), 0, 11);
inline constexpr Field kNewSyncVC = WordField("NewSyncVC", 0x4F, 0, 11, Update::kWhole);
inline constexpr Field kNewSyncHC = WordField("NewSyncHC", 0x50, 0, 9, Update::kWhole);
inline constexpr Field kNewSyncHLF2 = ReadOnlyField("NewSyncHLF2", WordRegister(0x50), 9, 1);
inline constexpr Field kNewSyncSGTest1 = ReadOnlyField("NewSyncSGTest1", WordRegister(0x51), 0, 11);
inline constexpr Field kNewSyncSGTest2 = ReadOnlyField("NewSyncSGTest2", WordRegister(0x52), 0, 11);
inline constexpr Field kNewSyncLCT = ReadOnlyField("NewSyncLCT", WordRegister(0x53), 0, 10);

// Programming from the records, old generator first; no waits, no checks.
void SetOldSyncRegisters(Registers& board, const OldSyncParams& r);
void SetNewSynRegisters(Registers& board, const NewSyncParams& r);

}  // namespace korv::veldorin
