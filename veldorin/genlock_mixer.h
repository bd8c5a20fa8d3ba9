// Genlock (locking the board's timing to incoming video) and the mixer
// (how live video, stored image, overlay and alpha combine, and how the
// analog input is adjusted). Field setters change only their own bits and
// cut the value to the field's width unless said otherwise.
#pragma once

#include "veldorin/records.h"
#include "veldorin/registers.h"

namespace korv::veldorin {

// ---- Genlock (0x20 to 0x23) -----------------------------------------------
// RT and RC are written as whole words with the value as it is and read back
// seven bits wide.
inline constexpr Field kGenlockRT = WordField("GenlockRT", 0x20, 0, 7, Update::kWholeUnmasked);
// The two numbers after the register are the lowest bit and the width: VPM is bit 0 of 0x21 and FD
// is bits 1 and 2.
inline constexpr Field kGenlockVPM = ByteField("GenlockVPM", 0x21, 0, 1);
inline constexpr Field kGenlockFD = ByteField("GenlockFD", 0x21, 1, 2);
// Bits 3 to 5 of the register that VPM and FD are written to, giving 0 to 7 when read.
inline constexpr Field kGenlockFC = ReadOnlyField("GenlockFC", ByteRegister(0x21), 3, 3);
inline constexpr Field kGenlockRC = WordField("GenlockRC", 0x22, 0, 7, Update::kWholeUnmasked);
// The ten flags from here to EQ7 take bits 0 to 9 of 0x23, so the register has to be accessed as a
// word. SetGenlockRegisters writes none of them.
inline constexpr Field kGenlockEQRT = WordField("GenlockEQRT", 0x23, 0, 1);
inline constexpr Field kGenlockEQ14 = WordField("GenlockEQ14", 0x23, 1, 1);
inline constexpr Field kGenlockEQ34 = WordField("GenlockEQ34", 0x23, 2, 1);
inline constexpr Field kGenlockEVP = WordField("GenlockEVP", 0x23, 3, 1);
inline constexpr Field kGenlockEFI = WordField("GenlockEFI", 0x23, 4, 1);
inline constexpr Field kGenlockOFI = WordField("GenlockOFI", 0x23, 5, 1);
inline constexpr Field kGenlockFI = WordField("GenlockFI", 0x23, 6, 1);
inline constexpr Field kGenlockXFI = WordField("GenlockXFI", 0x23, 7, 1);
inline constexpr Field kGenlockVPR = WordField("GenlockVPR", 0x23, 8, 1);
inline constexpr Field kGenlockEQ7 = WordField("GenlockEQ7", 0x23, 9, 1);

// ---- Mixer (0xD0 to 0xEF) -------------------------------------------------
// WR10's bits are packed by SetMixerRegisters; its row takes the low byte.
inline constexpr Field kMixerWR10 = ByteField("MixerWR10", 0xD0, 0, 8, Update::kWholeUnmasked);
// The COMP and BORD fields each fill a whole byte register, so a write has no neighbouring bits to
// keep.
inline constexpr Field kMixerCOMP0 = ByteField("MixerCOMP0", 0xD1, 0, 8, Update::kWholeUnmasked);
inline constexpr Field kMixerCOMP1 = ByteField("MixerCOMP1", 0xD2, 0, 8, Update::kWholeUnmasked);
inline constexpr Field kMixerCOMP2 = ByteField("MixerCOMP2", 0xD3, 0, 8, Update::kWholeUnmasked);
// Bit 3 of the RAMDAC command register: the DAC and PLL load enable.
inline constexpr Field kMixerDACENABLE = ByteField("MixerDACENABLE", 0xDE, 3, 1);
inline constexpr Field kMixerBORD0 = ByteField("MixerBORD0", 0xE0, 0, 8, Update::kWholeUnmasked);
inline constexpr Field kMixerBORD1 = ByteField("MixerBORD1", 0xE1, 0, 8, Update::kWholeUnmasked);
inline constexpr Field kMixerBORD2 = ByteField("MixerBORD2", 0xE2, 0, 8, Update::kWholeUnmasked);
inline constexpr Field kMixerBORD3 = ByteField("MixerBORD3", 0xE3, 0, 8, Update::kWholeUnmasked);
// MIXON, CONT and RGB share 0xE4. CONT holds 0 to 31, and a larger value loses its upper bits: 35
// is stored as 3.
inline constexpr Field kMixerMIXON = ByteField("MixerMIXON", 0xE4, 0, 1);
inline constexpr Field kMixerCONT = ByteField("MixerCONT", 0xE4, 1, 5);
inline constexpr Field kMixerRGB = ByteField("MixerRGB", 0xE4, 6, 1);
inline constexpr Field kMixerLEV1 = ByteField("MixerLEV1", 0xE5, 0, 8, Update::kWholeUnmasked);
// HUE and SAT together fill 0xE6: HUE 17 with SAT 5 makes 5 * 32 + 17 = 0xB1.
inline constexpr Field kMixerHUE = ByteField("MixerHUE", 0xE6, 0, 5);
inline constexpr Field kMixerSAT = ByteField("MixerSAT", 0xE6, 5, 3);
// One bit narrower than LEV1, because bit 7 belongs to SVHS; 200 would be cut to 72.
inline constexpr Field kMixerLEV2 = ByteField("MixerLEV2", 0xE7, 0, 7);
inline constexpr Field kMixerSVHS = ByteField("MixerSVHS", 0xE7, 7, 1);
inline constexpr Field kMixerDM = ByteField("MixerDM", 0xE8, 0, 2);
inline constexpr Field kMixerD8S = ByteField("MixerD8S", 0xE8, 2, 2);
// Takes the number that SetMixerRegisters assembles from three one-bit record values; 5 appears in
// the register as 0x50.
inline constexpr Field kMixerCM = ByteField("MixerCM", 0xE8, 4, 3);
inline constexpr Field kMixerABYP = ByteField("MixerABYP", 0xE8, 7, 1);
// The fields of 0xE9 occupy bits 0 to 6. Bit 7 has no field, so these setters leave it as it was.
inline constexpr Field kMixerAAOD = ByteField("MixerAAOD", 0xE9, 0, 1);
inline constexpr Field kMixerAAOL = ByteField("MixerAAOL", 0xE9, 1, 1);
inline constexpr Field kMixerAAOA = ByteField("MixerAAOA", 0xE9, 2, 1);
inline constexpr Field kMixerLUBYS = ByteField("MixerLUBYS", 0xE9, 3, 2);
inline constexpr Field kMixerALPHA78 = ByteField("MixerALPHA78", 0xE9, 5, 1);
inline constexpr Field kMixerASH = ByteField("MixerASH", 0xE9, 6, 1);
// OVLS is two bits wide and the six flags after it fill the rest of 0xEA: OVLS 2 with SHADON 1 and
// the others 0 makes 0x82.
inline constexpr Field kMixerOVLS = ByteField("MixerOVLS", 0xEA, 0, 2);
inline constexpr Field kMixerOVLINV = ByteField("MixerOVLINV", 0xEA, 2, 1);
inline constexpr Field kMixerALPHAINV = ByteField("MixerALPHAINV", 0xEA, 3, 1);
inline constexpr Field kMixerRECAPT = ByteField("MixerRECAPT", 0xEA, 4, 1);
inline constexpr Field kMixerEXTALPHA = ByteField("MixerEXTALPHA", 0xEA, 5, 1);
inline constexpr Field kMixerSHADBR = ByteField("MixerSHADBR", 0xEA, 6, 1);
inline constexpr Field kMixerSHADON = ByteField("MixerSHADON", 0xEA, 7, 1);
// SetMixerRegisters has no row for this field, so its writes to the other fields of 0xEB leave
// bits 0 to 2 unchanged.
inline constexpr Field kMixerDAC = ByteField("MixerDAC", 0xEB, 0, 3);
inline constexpr Field kMixerLSW = ByteField("MixerLSW", 0xEB, 3, 1);
inline constexpr Field kMixerLS = ByteField("MixerLS", 0xEB, 4, 1);
inline constexpr Field kMixerLIVE8 = ByteField("MixerLIVE8", 0xEB, 5, 1);
inline constexpr Field kMixerFGP = ByteField("MixerFGP", 0xEB, 6, 2);
// The fields of 0xEC fill the byte without a gap. NOTB alone is two bits wide, so NOTB 2 sets bit
// 5. A field added here would have to take bits from another.
inline constexpr Field kMixerZEROBLUE = ByteField("MixerZEROBLUE", 0xEC, 0, 1);
inline constexpr Field kMixerZERORED = ByteField("MixerZERORED", 0xEC, 1, 1);
inline constexpr Field kMixerCOVLZERO = ByteField("MixerCOVLZERO", 0xEC, 2, 1);
inline constexpr Field kMixerRSHFT = ByteField("MixerRSHFT", 0xEC, 3, 1);
inline constexpr Field kMixerNOTB = ByteField("MixerNOTB", 0xEC, 4, 2);
inline constexpr Field kMixerREDSRC = ByteField("MixerREDSRC", 0xEC, 6, 1);
inline constexpr Field kMixerLVINV = ByteField("MixerLVINV", 0xEC, 7, 1);
inline constexpr Field kMixerOVZ = ByteField("MixerOVZ", 0xED, 0, 8, Update::kWholeUnmasked);
inline constexpr Field kMixerOVF = ByteField("MixerOVF", 0xEE, 0, 8, Update::kWholeUnmasked);
// The one field here declared with kWhole; it covers bits 0 to 3, and no other field lies in 0xEF.
inline constexpr Field kMixerBC = ByteField("MixerBC", 0xEF, 0, 4, Update::kWhole);

// Programming from the records; no read-back checks.
void SetGenlockRegisters(Registers& board, const GenlockParams& g);
// Does not write kMixerDACENABLE. That bit lies in 0xDE, which SetBrookTreeRegister and
// SetBTCommandReg write as a whole byte, so calling either replaces the enable bit with bit 3 of
// their value. The PLL loading functions toggle it as their latch.
void SetMixerRegisters(Registers& board, const MixerParams& m);

}  // namespace korv::veldorin
