// The x86-64 instructions a program of the suite uses to reach a board, as
// the hardware-path tracer decodes them from the bytes at the faulting
// instruction pointer: port input and output (in/out, byte, word and
// doubleword, port in dx or as an immediate) and the plain moves that load
// from or store to the adapter memory window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pc::ports::hardware_path {

struct PortInstruction {
  bool input = false;                    // in (else out)
  int width = 1;                         // bytes: 1, 2 or 4 (al, ax, eax)
  std::optional<uint8_t> immediatePort;  // none: the port is in dx
  size_t length = 0;                     // bytes of the instruction, prefixes included
};

// A move between a register (or an immediate) and memory. Loads of fewer
// bytes than the register are widened as the instruction says.
struct MemoryInstruction {
  enum class Kind { kLoad, kStore, kStoreImmediate };
  enum class Widen { kNone, kZero, kSign };
  Kind kind = Kind::kLoad;
  int memoryWidth = 1;    // bytes read or written: 1, 2, 4 or 8
  int registerWidth = 1;  // bytes of the register written by a load
  Widen widen = Widen::kNone;
  int reg = 0;            // 0-15 as the ModRM byte and REX.R name it
  bool highByte = false;  // ah, ch, dh or bh (reg 4-7 without REX)
  uint64_t immediate = 0;
  size_t length = 0;
};

// Both return nothing for any other instruction (the tracer then lets the
// fault reach the program, as the processor would).
std::optional<PortInstruction> DecodePortInstruction(std::span<const uint8_t> code);
std::optional<MemoryInstruction> DecodeMemoryInstruction(std::span<const uint8_t> code);

}  // namespace pc::ports::hardware_path
