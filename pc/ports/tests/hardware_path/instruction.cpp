/*
 * Decodes the x86-64 port and plain move instructions from raw bytes, without running them or
 * reading past the span. Both decoders skip the legacy prefixes first, noting an operand-size
 * prefix, then let the opcode fix direction and width. The move decoder also takes a REX prefix
 * and has MemoryOperandLength measure the operand, so that it can find an immediate and the
 * instruction's end. Code cut short or of another form gives nothing, never a partly filled
 * result.
 */
#include "pc/ports/tests/hardware_path/instruction.h"

namespace pc::ports::hardware_path {
namespace {

constexpr uint8_t kOperandSize = 0x66;

bool IsLegacyPrefix(uint8_t byte) {
  switch (byte) {
    case 0x26:
    case 0x2E:
    case 0x36:
    case 0x3E:
    case 0x64:
    case 0x65:  // segments
    case 0x66:
    case 0x67:
    case 0xF0:
      return true;
    default:
      return false;
  }
}

// The bytes of a ModRM operand that names memory (ModRM, SIB, displacement);
// nothing for a register operand or code cut short.
std::optional<size_t> MemoryOperandLength(std::span<const uint8_t> code, size_t at) {
  if (at >= code.size()) return std::nullopt;
  const uint8_t modrm = code[at];
  const int mod = modrm >> 6, rm = modrm & 7;
  if (mod == 3) return std::nullopt;
  size_t length = 1;
  int base = rm;
  if (rm == 4) {
    if (at + 1 >= code.size()) return std::nullopt;
    base = code[at + 1] & 7;
    ++length;
  }
  if (mod == 1) length += 1;
  // With mod 0, base 5 means no base register but a 32-bit displacement; without a SIB byte that
  // is the RIP-relative form. C6 05 thus has an operand of 1 + 4 = 5 bytes.
  if (mod == 2 || (mod == 0 && base == 5)) length += 4;
  if (at + length > code.size()) return std::nullopt;
  return length;
}

}  // namespace

std::optional<PortInstruction> DecodePortInstruction(std::span<const uint8_t> code) {
  size_t at = 0;
  bool operandSize = false;
  while (at < code.size() && IsLegacyPrefix(code[at])) operandSize |= code[at++] == kOperandSize;
  if (at >= code.size()) return std::nullopt;
  const uint8_t opcode = code[at++];
  PortInstruction port;
  switch (opcode) {
    case 0xE4:
    case 0xE5:
    case 0xE6:
    case 0xE7:
      if (at >= code.size()) return std::nullopt;
      port.immediatePort = code[at++];
      break;
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
      break;
    default:
      return std::nullopt;
  }
  // Bit 1 of the opcode gives the direction and bit 0 the width: 0xE5 has bit 1 clear and bit 0
  // set, an input of 4 bytes, or of 2 after 0x66.
  port.input = (opcode & 0x02) == 0;
  port.width = (opcode & 0x01) == 0 ? 1 : operandSize ? 2 : 4;
  port.length = at;
  return port;
}

std::optional<MemoryInstruction> DecodeMemoryInstruction(std::span<const uint8_t> code) {
  size_t at = 0;
  bool operandSize = false;
  while (at < code.size() && IsLegacyPrefix(code[at])) operandSize |= code[at++] == kOperandSize;
  uint8_t rex = 0;
  // REX counts only directly before the opcode, hence after the prefix loop. The whole byte is
  // kept because even a bare 0x40 changes which byte registers 4-7 name.
  if (at < code.size() && (code[at] & 0xF0) == 0x40) rex = code[at++];
  if (at >= code.size()) return std::nullopt;
  const bool rexW = (rex & 0x08) != 0;
  // REX.W wins over the operand-size prefix when both are present.
  const int fullWidth = rexW ? 8 : operandSize ? 2 : 4;
  MemoryInstruction move;
  uint8_t opcode = code[at++];
  int immediateBytes = 0;
  if (opcode == 0x0F) {
    if (at >= code.size()) return std::nullopt;
    opcode = code[at++];
    if (opcode != 0xB6 && opcode != 0xB7 && opcode != 0xBE && opcode != 0xBF) return std::nullopt;
    move.kind = MemoryInstruction::Kind::kLoad;
    move.memoryWidth = (opcode & 0x01) == 0 ? 1 : 2;
    move.registerWidth = fullWidth;
    move.widen = opcode < 0xBE ? MemoryInstruction::Widen::kZero : MemoryInstruction::Widen::kSign;
  } else {
    switch (opcode) {
      case 0x88:
      case 0x8A:
        move.memoryWidth = move.registerWidth = 1;
        break;
      case 0x89:
      case 0x8B:
        move.memoryWidth = move.registerWidth = fullWidth;
        break;
      case 0xC6:
        move.memoryWidth = 1;
        immediateBytes = 1;
        break;
      case 0xC7:
        move.memoryWidth = fullWidth;
        immediateBytes = fullWidth == 2 ? 2 : 4;  // sign-extended to 64 bits under REX.W
        break;
      default:
        return std::nullopt;
    }
    move.kind = opcode == 0x8A || opcode == 0x8B ? MemoryInstruction::Kind::kLoad
                : opcode >= 0xC6                 ? MemoryInstruction::Kind::kStoreImmediate
                                                 : MemoryInstruction::Kind::kStore;
  }
  std::optional<size_t> operand = MemoryOperandLength(code, at);
  if (!operand) return std::nullopt;
  const uint8_t modrm = code[at];
  move.reg = ((modrm >> 3) & 7) | ((rex & 0x04) != 0 ? 8 : 0);
  // For C6 and C7 the reg field extends the opcode, and only 0 is a move.
  if (move.kind == MemoryInstruction::Kind::kStoreImmediate && (modrm & 0x38) != 0) {
    return std::nullopt;
  }
  // A load is judged by its destination: movzbl into register 4 reads one byte but writes esp, not
  // ah.
  const bool byteRegister =
      move.kind == MemoryInstruction::Kind::kLoad ? move.registerWidth == 1 : move.memoryWidth == 1;
  move.highByte = byteRegister && rex == 0 && move.reg >= 4 && move.reg <= 7;
  at += *operand;
  if (at + immediateBytes > code.size()) return std::nullopt;
  for (int i = 0; i < immediateBytes; ++i) move.immediate |= uint64_t(code[at + i]) << (8 * i);
  // The four bytes FF FF FF FF under REX.W first give 0xFFFFFFFF; bit 31 is set, so the upper half
  // is filled too.
  if (immediateBytes == 4 && move.memoryWidth == 8 && (move.immediate & 0x80000000u) != 0) {
    move.immediate |= 0xFFFFFFFF00000000u;
  }
  move.length = at + immediateBytes;
  return move;
}

}  // namespace pc::ports::hardware_path
