// The PLYXA+ register access layer: sixteen 8-bit ports at ioBase plus an
// offset, a file of indirect registers behind the index port and the two
// data ports, and the register fields, each one row that says where the
// field lives and how a write treats its neighbours. Nothing keeps a register
// value: every field update reads the live register, merges and writes back.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "veldorin/records.h"

namespace korv::veldorin {

// Port offsets from ioBase; several ports mean one thing when written and
// another when read.
enum PortOffset : uint16_t {
  kBorderPort0 = 0x000,       // write: BORD0 (+1..+3 BORD1..BORD3); read: NewFLD, NewLS
  kStatusPort = 0x002,        // read: INTRSTAT, CTL
  kMask0ReadBack = 0x003,     // read: MASK0
  kMixerControlPort = 0x400,  // write: MIXON, CONT, RGB, VCR; read: LBNK
  kIndexPort = 0x401,         // write: indirect register index; read: SYNC
  kHueSatPort = 0x402,        // write: HUE, SAT; read: the control register
  kOldVstrtPort = 0x403,      // write: OldVSTRT
  kMask0Port = 0x800,         // write: MASK0; read: selects underscan
  kMask1Port = 0x801,
  kLbnkPort = 0x802,  // write: LBNK; read: selects overscan
  kHbnkPort = 0x803,
  kControlPort = 0xC00,   // write: the control register; read: ROWC
  kTapZoomPort = 0xC01,   // OldTAP, ZF, DM, GRAB, MS
  kDataLowPort = 0xC02,   // indirect data low byte; read: also OldFLD, OldLS
  kDataHighPort = 0xC03,  // indirect data high byte
};

// Control register bits.
inline constexpr uint8_t kControlMOD =
    0x40;  // port meaning of the legacy path; off for indirect access

// Where a field's bits are: a direct port, or an indirect register accessed
// a byte or a word (high byte first when read, low byte first when written)
// at a time.
struct Location {
  enum Kind : uint8_t { kNone, kPort, kByteRegister, kWordRegister };
  Kind kind;
  uint16_t number;  // the port offset or the register index
};

constexpr Location Port(uint16_t offset) {
  return {Location::kPort, offset};
}
constexpr Location ByteRegister(uint16_t index) {
  return {Location::kByteRegister, index};
}
constexpr Location WordRegister(uint16_t index) {
  return {Location::kWordRegister, index};
}

// How setting a field treats the value and the rest of the register.
enum class Update : uint8_t {
  kMerge,          // read, replace the field's bits, write back; the value cut to the width
  kMergeSpilling,  // the same, the value not cut: its higher bits land in the neighbours
  kMergeHalf,      // read, keep only the other byte of the word, write the field's byte
  kWhole,          // the register written alone, the value cut to the width
  kWholeUnmasked,  // the register written alone with the value as it is
  kWholeTimes15,   // the register written alone with the value times 15
  kReadOnly,
};

// What a get of a field returns.
enum class Readout : uint8_t {
  kField,             // bits shift..shift+width-1 of `source`, shifted down
  kLowestBitInPlace,  // only bit `shift` of `source`, where it lies in the register
};

// One register field. A set writes `target`; a get, and the merge of a set,
// read `source`, which differs from `target` where a write-only port is
// mirrored elsewhere.
struct Field {
  const char* name;
  Location target;
  Location source;
  uint8_t shift;
  uint8_t width;
  Update update;
  Readout readout = Readout::kField;
};

// A row whose bits do not lie within its register does not compile.
constexpr Field Checked(Field field) {
  const int bits = field.source.kind == Location::kWordRegister ? 16 : 8;
  if (field.width == 0 || field.shift + field.width > bits) throw "field outside its register";
  return field;
}

// A field of one indirect register, read and written in the same place.
constexpr Field ByteField(const char* name, uint16_t index, uint8_t shift, uint8_t width,
                          Update update = Update::kMerge) {
  return Checked({name, ByteRegister(index), ByteRegister(index), shift, width, update});
}
constexpr Field WordField(const char* name, uint16_t index, uint8_t shift, uint8_t width,
                          Update update = Update::kMerge) {
  return Checked({name, WordRegister(index), WordRegister(index), shift, width, update});
}
// The same field, its get returning only its lowest bit in place.
constexpr Field ReadingLowestBitInPlace(Field field) {
  field.readout = Readout::kLowestBitInPlace;
  return field;
}
// A field of a direct port, whose current value may be read elsewhere.
constexpr Field DirectField(const char* name, Location target, Location source, uint8_t shift,
                            uint8_t width, Update update) {
  return Checked({name, target, source, shift, width, update});
}
constexpr Field ReadOnlyField(const char* name, Location source, uint8_t shift, uint8_t width) {
  return Checked({name, {Location::kNone, 0}, source, shift, width, Update::kReadOnly});
}

// The board at one ioBase: port and indirect register access, and every
// field through one Get and one Set.
class Registers {
 public:
  explicit Registers(uint16_t ioBase) : ioBase_(ioBase) {}

  uint8_t ReadPort(uint16_t offset);
  void WritePort(uint16_t offset, int16_t value);  // the low byte

  int16_t ReadByteIndirectReg(int16_t regNumber);
  void WriteByteIndirectReg(int16_t regNumber, int16_t regValue);
  int16_t ReadWordIndirectReg(int16_t regNumber);                  // high byte first
  void WriteWordIndirectReg(int16_t regNumber, int16_t regValue);  // low byte first

  int16_t Get(const Field& field);
  void Set(const Field& field, int16_t value);  // not for a read-only field

  // A record's values onto their fields, in the order given.
  struct Assignment {
    const Field& field;
    int16_t value;
  };
  void Set(std::initializer_list<Assignment> assignments);

  // The indirect interface through the legacy port path (MOD on), and the
  // reset of the sixteen direct ports.
  void SetOldINAE();
  void InitDirectRegisters();
  // Reading a port selects the mode; the value is of no use.
  void SetUnderScanMode();
  void SetOverScanMode();

 private:
  uint16_t Read(Location location);
  void Write(Location location, uint16_t value);
  void SelectIndirectReg(int16_t regNumber);

  uint16_t ioBase_;  // every port of the board is ioBase plus an offset
};

// ---- Direct-port fields ---------------------------------------------------
// The mixer control and hue/saturation ports cannot be read back: their
// mixer registers mirror them. The control register reads back at 0x402.
inline constexpr Field kBORD0 =
    DirectField("BORD0", Port(kBorderPort0 + 0), ByteRegister(0xE0), 0, 8, Update::kWholeTimes15);
inline constexpr Field kBORD1 =
    DirectField("BORD1", Port(kBorderPort0 + 1), ByteRegister(0xE1), 0, 8, Update::kWholeTimes15);
inline constexpr Field kBORD2 =
    DirectField("BORD2", Port(kBorderPort0 + 2), ByteRegister(0xE2), 0, 8, Update::kWholeTimes15);
inline constexpr Field kBORD3 =
    DirectField("BORD3", Port(kBorderPort0 + 3), ByteRegister(0xE3), 0, 8, Update::kWholeTimes15);
inline constexpr Field kMIXON =
    DirectField("MIXON", Port(kMixerControlPort), ByteRegister(0xE4), 0, 1, Update::kMerge);
inline constexpr Field kCONT =
    DirectField("CONT", Port(kMixerControlPort), ByteRegister(0xE4), 1, 5, Update::kMerge);
inline constexpr Field kRGB =
    DirectField("RGB", Port(kMixerControlPort), ByteRegister(0xE4), 6, 1, Update::kMerge);
inline constexpr Field kVCR =
    DirectField("VCR", Port(kMixerControlPort), ByteRegister(0xE4), 7, 1, Update::kMerge);
inline constexpr Field kHUE =
    DirectField("HUE", Port(kHueSatPort), ByteRegister(0xE6), 0, 5, Update::kMerge);
inline constexpr Field kSAT =
    DirectField("SAT", Port(kHueSatPort), ByteRegister(0xE6), 5, 3, Update::kMerge);
inline constexpr Field kOldVSTRT =
    DirectField("OldVSTRT", Port(kOldVstrtPort), Port(kHueSatPort), 0, 8, Update::kWholeUnmasked);
inline constexpr Field kMASK0 =
    DirectField("MASK0", Port(kMask0Port), Port(kMask0ReadBack), 0, 8, Update::kWholeUnmasked);
inline constexpr Field kMASK1 =
    DirectField("MASK1", Port(kMask1Port), Port(kMask1Port), 0, 8, Update::kWholeUnmasked);
inline constexpr Field kLBNK =
    DirectField("LBNK", Port(kLbnkPort), Port(kMixerControlPort), 0, 6, Update::kWholeUnmasked);
inline constexpr Field kHBNK =
    DirectField("HBNK", Port(kHbnkPort), Port(kHbnkPort), 0, 6, Update::kWholeUnmasked);
inline constexpr Field kMEM =
    DirectField("MEM", Port(kControlPort), Port(kHueSatPort), 0, 1, Update::kMerge);
inline constexpr Field kROW =
    DirectField("ROW", Port(kControlPort), Port(kHueSatPort), 1, 1, Update::kMerge);
inline constexpr Field kNISF =
    DirectField("NISF", Port(kControlPort), Port(kHueSatPort), 2, 1, Update::kMerge);
inline constexpr Field kPM =
    DirectField("PM", Port(kControlPort), Port(kHueSatPort), 3, 3, Update::kMerge);
inline constexpr Field kMOD =
    DirectField("MOD", Port(kControlPort), Port(kHueSatPort), 6, 1, Update::kMerge);
inline constexpr Field kSYNC8 =
    DirectField("SYNC8", Port(kControlPort), Port(kHueSatPort), 7, 1, Update::kMerge);
inline constexpr Field kOldTAP =
    DirectField("OldTAP", Port(kTapZoomPort), Port(kTapZoomPort), 0, 2, Update::kMerge);
inline constexpr Field kZF =
    DirectField("ZF", Port(kTapZoomPort), Port(kTapZoomPort), 2, 2, Update::kMerge);
// GRAB shares bit 5 with the upper bit of DM.
inline constexpr Field kDM =
    DirectField("DM", Port(kTapZoomPort), Port(kTapZoomPort), 4, 2, Update::kMerge);
inline constexpr Field kGRAB =
    DirectField("GRAB", Port(kTapZoomPort), Port(kTapZoomPort), 5, 1, Update::kMerge);
inline constexpr Field kMS =
    DirectField("MS", Port(kTapZoomPort), Port(kTapZoomPort), 6, 1, Update::kMerge);
inline constexpr Field kNewFLD = ReadOnlyField("NewFLD", Port(kBorderPort0), 0, 1);
inline constexpr Field kNewLS = ReadOnlyField("NewLS", Port(kBorderPort0), 1, 1);
inline constexpr Field kINTRSTAT = ReadOnlyField("INTRSTAT", Port(kStatusPort), 0, 1);
inline constexpr Field kCTL = ReadOnlyField("CTL", Port(kStatusPort), 1, 3);
inline constexpr Field kSYNC = ReadOnlyField("SYNC", Port(kIndexPort), 0, 8);
inline constexpr Field kROWC = ReadOnlyField("ROWC", Port(kControlPort), 0, 8);
inline constexpr Field kOldFLD = ReadOnlyField("OldFLD", Port(kDataLowPort), 0, 1);
inline constexpr Field kOldLS = ReadOnlyField("OldLS", Port(kDataLowPort), 1, 1);

// ---- Video and memory control (indirect 0x80 to 0xC0) ---------------------
inline constexpr Field kTOP = WordField("TOP", 0x80, 0, 16, Update::kWholeUnmasked);
inline constexpr Field kBOT = WordField("BOT", 0x81, 0, 16, Update::kWholeUnmasked);
inline constexpr Field kVSTRT = WordField("VSTRT", 0x82, 0, 16, Update::kWholeUnmasked);
inline constexpr Field kVCT = WordField("VCT", 0x83, 0, 16, Update::kWholeUnmasked);
inline constexpr Field kReg84 = ByteField("Reg84", 0x84, 0, 4, Update::kWhole);
inline constexpr Field kSCAN2 = ByteField("SCAN2", 0x84, 0, 1, Update::kMergeSpilling);
inline constexpr Field kINVODD = ByteField("INVODD", 0x84, 1, 1, Update::kMergeSpilling);
inline constexpr Field kINVODDL = ByteField("INVODDL", 0x84, 2, 1, Update::kMergeSpilling);
inline constexpr Field kT03 = ByteField("T03", 0x84, 3, 4, Update::kMergeSpilling);
inline constexpr Field kReg85 = ByteField("Reg85", 0x85, 0, 8, Update::kWholeUnmasked);
inline constexpr Field kReg90 = ByteField("Reg90", 0x90, 0, 8, Update::kWholeUnmasked);
inline constexpr Field kPERM = ByteField("PERM", 0x90, 0, 2);  // see PermOrOne
inline constexpr Field kBTY = ByteField("BTY", 0x90, 2, 1, Update::kMergeSpilling);
inline constexpr Field kINAE = ByteField("INAE", 0x90, 3, 1, Update::kMergeSpilling);
inline constexpr Field kPGSEL = ByteField("PGSEL", 0x90, 4, 1, Update::kMergeSpilling);
inline constexpr Field kARBCLK = ByteField("ARBCLK", 0x90, 5, 1, Update::kMergeSpilling);
inline constexpr Field kINTRHL = ByteField("INTRHL", 0x90, 6, 1, Update::kMergeSpilling);
inline constexpr Field kINTREN = ByteField("INTREN", 0x90, 7, 1, Update::kMergeSpilling);
inline constexpr Field kRWS = ByteField("RWS", 0x91, 0, 2);
inline constexpr Field kWWS = ByteField("WWS", 0x91, 2, 2);
inline constexpr Field kIWS = ByteField("IWS", 0x91, 4, 2);
// The two-wire bus of the EEPROM, the analog DACs and the PLL.
inline constexpr Field kEEPRMCLK = ByteField("EEPRMCLK", 0x91, 6, 1, Update::kMergeSpilling);
inline constexpr Field kEEPRMDATA = ByteField("EEPRMDATA", 0x91, 7, 1, Update::kMergeSpilling);
inline constexpr Field kBYCAP = ByteField("BYCAP", 0x92, 0, 4, Update::kWhole);
inline constexpr Field kHidReg = ByteField("HidReg", 0x98, 0, 4, Update::kWhole);
inline constexpr Field kTAP = WordField("TAP", 0xA0, 0, 16, Update::kWholeUnmasked);
inline constexpr Field kMCS16 = ByteField("MCS16", 0xA1, 0, 1);
inline constexpr Field kMADR = ByteField("MADR", 0xA1, 1, 4);
inline constexpr Field kMAP = ByteField("MAP", 0xA1, 5, 2);
inline constexpr Field k816 = ByteField("816", 0xA1, 7, 1);
inline constexpr Field kBITC = WordField("BITC", 0xB0, 0, 16, Update::kWholeUnmasked);
inline constexpr Field kMemoryConfig =
    ByteField("MemoryConfig", 0xC0, 0, 8, Update::kWholeUnmasked);

// PERM takes 0 to 3 as they are and anything else as 1.
int16_t PermOrOne(int16_t value);

// Programs the video and memory control registers from the run's video
// record, its memory-configuration byte and the board's memory code.
void SetNewVidRegisters(Registers& board, const Records& run);

}  // namespace korv::veldorin
