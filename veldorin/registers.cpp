/*
 * Turns field rows into port traffic on the board and programs the video and memory control
 * registers from a run's records. Get and Set work out masks and shifts, then go through Read and
 * Write, which pick a direct port or an indirect register by the location's kind. Indirect access
 * takes two steps, selecting an index and then moving data, so the index port is state shared by
 * every call and is set afresh each time.
 */
#include "veldorin/registers.h"

#include "pc/ports/bus.h"

namespace korv::veldorin {
namespace {

constexpr uint16_t kRegister90 = 0x90;

// SAT, 3 bits wide at shift 5, gives 0x07 << 5 = 0xE0; a 16-bit field at shift 0 gives 0xFFFF.
uint16_t FieldMask(const Field& field) {
  return static_cast<uint16_t>(((1u << field.width) - 1) << field.shift);
}

}  // namespace

uint8_t Registers::ReadPort(uint16_t offset) {
  return pc::ports::InByte(static_cast<uint16_t>(ioBase_ + offset));
}

void Registers::WritePort(uint16_t offset, int16_t value) {
  pc::ports::OutByte(static_cast<uint16_t>(ioBase_ + offset), static_cast<uint8_t>(value));
}

// Selects an indirect register with MOD off.
void Registers::SelectIndirectReg(int16_t regNumber) {
  // MOD has to go off before the index is written, because with MOD on the index port takes data
  // instead. The other control bits are kept.
  WritePort(kControlPort, ReadPort(kHueSatPort) & ~kControlMOD);
  WritePort(kIndexPort, regNumber);
}

int16_t Registers::ReadByteIndirectReg(int16_t regNumber) {
  SelectIndirectReg(regNumber);
  return ReadPort(kDataLowPort);
}

void Registers::WriteByteIndirectReg(int16_t regNumber, int16_t regValue) {
  SelectIndirectReg(regNumber);
  WritePort(kDataLowPort, regValue);
}

int16_t Registers::ReadWordIndirectReg(int16_t regNumber) {
  SelectIndirectReg(regNumber);
  uint8_t high = ReadPort(kDataHighPort);
  uint8_t low = ReadPort(kDataLowPort);
  return static_cast<int16_t>(high << 8 | low);
}

void Registers::WriteWordIndirectReg(int16_t regNumber, int16_t regValue) {
  SelectIndirectReg(regNumber);
  WritePort(kDataLowPort, regValue);
  WritePort(kDataHighPort, static_cast<int16_t>(static_cast<uint16_t>(regValue) >> 8));
}

uint16_t Registers::Read(Location location) {
  auto number = static_cast<int16_t>(location.number);
  switch (location.kind) {
    case Location::kPort:
      return ReadPort(location.number);
    case Location::kByteRegister:
      return static_cast<uint16_t>(ReadByteIndirectReg(number));
    case Location::kWordRegister:
      return static_cast<uint16_t>(ReadWordIndirectReg(number));
    case Location::kNone:
      break;
  }
  return 0;
}

void Registers::Write(Location location, uint16_t value) {
  auto number = static_cast<int16_t>(location.number);
  auto word = static_cast<int16_t>(value);
  switch (location.kind) {
    case Location::kPort:
      WritePort(location.number, word);
      break;
    case Location::kByteRegister:
      WriteByteIndirectReg(number, word);
      break;
    case Location::kWordRegister:
      WriteWordIndirectReg(number, word);
      break;
    case Location::kNone:
      break;
  }
}

// In-place readout does not shift down: BDEL, at shift 4, comes back as 16 or 0, not 1. A 16-bit
// field with its top bit set comes back negative.
int16_t Registers::Get(const Field& field) {
  const uint16_t bits = Read(field.source);
  if (field.readout == Readout::kLowestBitInPlace)
    return static_cast<int16_t>(bits & (1u << field.shift));
  return static_cast<int16_t>((bits & FieldMask(field)) >> field.shift);
}

void Registers::Set(const Field& field, int16_t value) {
  const uint16_t mask = FieldMask(field);
  const auto shifted = static_cast<uint16_t>(static_cast<uint16_t>(value) << field.shift);
  switch (field.update) {
    case Update::kMerge:
      Write(field.target, (Read(field.source) & ~mask) | (shifted & mask));
      break;
    case Update::kMergeSpilling:
      // Spilled bits are ORed in, so they can set a neighbour but not clear it: BTY (shift 2) set
      // to 2 writes 0x08, which is INAE's bit.
      Write(field.target, (Read(field.source) & ~mask) | shifted);
      break;
    case Update::kMergeHalf: {
      // HS (shift 8, width 6) set to 0x41 keeps the low byte and writes 0x01 to the high one, as
      // the mask drops bit 14.
      const uint16_t ownByte = field.shift < 8 ? 0x00FF : 0xFF00;
      Write(field.target, (Read(field.source) & ~ownByte) | (shifted & mask));
      break;
    }
    case Update::kWhole:
      Write(field.target, shifted & mask);
      break;
    case Update::kWholeUnmasked:
      Write(field.target, static_cast<uint16_t>(value));
      break;
    case Update::kWholeTimes15:
      // WritePort keeps the low byte, so 17 gives 255 but 18 gives 270, which is written as 14.
      Write(field.target, static_cast<uint16_t>(value * 15));
      break;
    case Update::kReadOnly:
      break;
  }
}

void Registers::Set(std::initializer_list<Assignment> assignments) {
  for (const Assignment& assignment : assignments) Set(assignment.field, assignment.value);
}

void Registers::SetOldINAE() {
  WritePort(kControlPort, ReadPort(kHueSatPort) & ~kControlMOD);
  WritePort(kIndexPort, kRegister90);
  WritePort(kControlPort, ReadPort(kHueSatPort) | kControlMOD);
  // With MOD on the index port carries data: register 0x90 becomes INAE alone.
  WritePort(kIndexPort, 0x08);
  // Leaves MOD off, so that the next index write selects a register again.
  WritePort(kControlPort, ReadPort(kHueSatPort) & ~kControlMOD);
}

// The first pass clears the control register, MOD included, so the second pass's zero on the index
// port selects indirect register 0. The zeros to the two data ports in the last passes then land
// in that register.
void Registers::InitDirectRegisters() {
  for (uint16_t i = 0; i < 4; ++i) {
    WritePort(kBorderPort0 + i, 0);
    WritePort(kMixerControlPort + i, 0);
    WritePort(kMask0Port + i, 0);
    WritePort(kControlPort + i, 0);
  }
}

void Registers::SetUnderScanMode() {
  ReadPort(kMask0Port);
}
void Registers::SetOverScanMode() {
  ReadPort(kLbnkPort);
}

int16_t PermOrOne(int16_t value) {
  return value >= 0 && value <= 3 ? value : 1;
}

// Order matters where fields share a register and spill: in 0x84 a NINT of 3 also sets INVODD's
// bit, which the INVODD row then replaces. Reg85 is written whole and uncut, so its parts are
// masked first: DALE 1, ORIG 0, MS16 1 and CKM 2 give 64 + 16 + 2 = 82.
void SetNewVidRegisters(Registers& board, const Records& run) {
  const VidParams& v = run.video;
  board.Set({
      {kOldVSTRT, v.vidOldVSTRT},
      {kPERM, PermOrOne(v.vidPERM)},
      {kBTY, v.vidBTY},
      {kPGSEL, v.vidOLDPGSEL},
      {kMemoryConfig, run.memoryConfig},
      {kRWS, v.vidRWS},
      {kWWS, v.vidWWS},
      {kIWS, v.vidIWS},
      {kBYCAP, v.vidBYCAP},
      {kHidReg, run.memoryCode},  // the board's own code, not a value of the file
      {kSCAN2, v.vidNINT},
      {kINVODD, v.vidINVODD},
      {kINVODDL, v.vidINVODDL},
      {kReg85, static_cast<int16_t>((v.vidDALE & 1) * 64 + (v.vidORIG & 1) * 32 +
                                    (v.vidMS16 & 1) * 16 + (v.vidCKM & 3))},
      {kTOP, v.vidTOP},
      {kBOT, v.vidBOT},
      {kVSTRT, v.vidNewVSTRT},
      {kBITC, v.vidBITC},
      {kTAP, v.vidNTAP},
      {kMCS16, v.vidMCS16},
      {kMADR, v.vidMADR},
      {kMAP, v.vidMAP},
      {k816, v.vidMEM816},
  });
}

}  // namespace korv::veldorin
