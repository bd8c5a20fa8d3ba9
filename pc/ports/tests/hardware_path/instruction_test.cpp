// The decoder against hand-assembled instructions: every in/out form, and
// the moves a compiler emits for byte and word accesses through a pointer.
#include "pc/ports/tests/hardware_path/instruction.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc::ports::hardware_path {
namespace {

// One instruction and the fields its decoding must give; the assembly text only labels a failure.
struct PortCase {
  const char* assembly;
  std::vector<uint8_t> code;
  bool input;
  int width;
  // An immediate port is one byte, 0 to 255, so -1 cannot be mistaken for one.
  int immediatePort;  // -1: dx
  size_t length;
};

TEST(HardwarePathDecode, EveryInOutForm) {
  // Three widths, two directions and two ways to name the port make twelve rows. The word rows
  // differ from the doubleword rows only by the 0x66 prefix, which also adds one to the length.
  const PortCase cases[] = {
      {"inb %dx,%al", {0xEC}, true, 1, -1, 1},
      {"inw %dx,%ax", {0x66, 0xED}, true, 2, -1, 2},
      {"inl %dx,%eax", {0xED}, true, 4, -1, 1},
      {"inb $0x80,%al", {0xE4, 0x80}, true, 1, 0x80, 2},
      {"inw $0x80,%ax", {0x66, 0xE5, 0x80}, true, 2, 0x80, 3},
      {"inl $0x80,%eax", {0xE5, 0x80}, true, 4, 0x80, 2},
      {"outb %al,%dx", {0xEE}, false, 1, -1, 1},
      {"outw %ax,%dx", {0x66, 0xEF}, false, 2, -1, 2},
      {"outl %eax,%dx", {0xEF}, false, 4, -1, 1},
      {"outb %al,$0x84", {0xE6, 0x84}, false, 1, 0x84, 2},
      {"outw %ax,$0x84", {0x66, 0xE7, 0x84}, false, 2, 0x84, 3},
      {"outl %eax,$0x84", {0xE7, 0x84}, false, 4, 0x84, 2},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.assembly);
    std::optional<PortInstruction> port = DecodePortInstruction(c.code);
    // A failed assertion leaves the test here, so the dereferences below never see an empty
    // result; the remaining rows are then not run.
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(port->input, c.input);
    EXPECT_EQ(port->width, c.width);
    EXPECT_EQ(port->immediatePort ? int(*port->immediatePort) : -1, c.immediatePort);
    EXPECT_EQ(port->length, c.length);
  }
}

TEST(HardwarePathDecode, OtherInstructionsAreNoPortAccess) {
  // 0x6C and 0x6D are the string forms of port input, which the decoder does not take. The lone
  // 0xE4 lacks its port byte, and the empty row checks that no opcode is read from an empty span.
  // 0F B6 00 is a load that the other decoder accepts.
  const std::vector<std::vector<uint8_t>> others = {
      {0x90}, {0x6C}, {0x66, 0x6D}, {0xE4}, {0x0F, 0xB6, 0x00}, {}};
  for (const std::vector<uint8_t>& code : others) {
    EXPECT_FALSE(DecodePortInstruction(code).has_value()) << code.size() << " bytes";
  }
}

// The expected decoding of one move. Not every field counts for every kind: the loop below
// compares only those that have a meaning for the row's kind.
struct MoveCase {
  const char* assembly;
  std::vector<uint8_t> code;
  MemoryInstruction::Kind kind;
  int memoryWidth, registerWidth;
  MemoryInstruction::Widen widen;
  int reg;
  bool highByte;
  uint64_t immediate;
  size_t length;
};

TEST(HardwarePathDecode, MovesToAndFromMemory) {
  using Kind = MemoryInstruction::Kind;
  using Widen = MemoryInstruction::Widen;
  // In the r9d row, 0x44 sets REX.R and ModRM 0x4C holds mod 1, reg 1 and rm 4. The register is
  // therefore 1 + 8 = 9, and the operand takes ModRM, SIB and one displacement byte, for a length
  // of 3 + 3 = 6. The bh and dil rows share 8A 38 and differ only by the 0x40 prefix, which must
  // turn the high byte off; the dh and sil rows check the same for stores.
  const MoveCase cases[] = {
      {"movzbl (%rax),%eax", {0x0F, 0xB6, 0x00}, Kind::kLoad, 1, 4, Widen::kZero, 0, false, 0, 3},
      {"movzbl 0x10(%rdx,%rcx,1),%r9d",
       {0x44, 0x0F, 0xB6, 0x4C, 0x0A, 0x10},
       Kind::kLoad,
       1,
       4,
       Widen::kZero,
       9,
       false,
       0,
       6},
      {"movzwl (%rax),%eax", {0x0F, 0xB7, 0x00}, Kind::kLoad, 2, 4, Widen::kZero, 0, false, 0, 3},
      {"movsbq (%rax),%rcx",
       {0x48, 0x0F, 0xBE, 0x08},
       Kind::kLoad,
       1,
       8,
       Widen::kSign,
       1,
       false,
       0,
       4},
      {"mov 0x8(%rsp),%al",
       {0x8A, 0x44, 0x24, 0x08},
       Kind::kLoad,
       1,
       1,
       Widen::kNone,
       0,
       false,
       0,
       4},
      {"mov (%rax),%bh", {0x8A, 0x38}, Kind::kLoad, 1, 1, Widen::kNone, 7, true, 0, 2},
      {"mov (%rax),%dil", {0x40, 0x8A, 0x38}, Kind::kLoad, 1, 1, Widen::kNone, 7, false, 0, 3},
      {"mov 0x12345678(%rbx),%ax",
       {0x66, 0x8B, 0x83, 0x78, 0x56, 0x34, 0x12},
       Kind::kLoad,
       2,
       2,
       Widen::kNone,
       0,
       false,
       0,
       7},
      {"mov %dl,(%rax)", {0x88, 0x10}, Kind::kStore, 1, 1, Widen::kNone, 2, false, 0, 2},
      {"mov %dh,(%rax)", {0x88, 0x30}, Kind::kStore, 1, 1, Widen::kNone, 6, true, 0, 2},
      {"mov %sil,(%rax)", {0x40, 0x88, 0x30}, Kind::kStore, 1, 1, Widen::kNone, 6, false, 0, 3},
      {"mov %r8b,(%rdx,%rcx,1)",
       {0x44, 0x88, 0x04, 0x0A},
       Kind::kStore,
       1,
       1,
       Widen::kNone,
       8,
       false,
       0,
       4},
      {"mov %cx,(%rax)", {0x66, 0x89, 0x08}, Kind::kStore, 2, 2, Widen::kNone, 1, false, 0, 3},
      {"movb $0x3f,0x10(%rax)",
       {0xC6, 0x40, 0x10, 0x3F},
       Kind::kStoreImmediate,
       1,
       1,
       Widen::kNone,
       0,
       false,
       0x3F,
       4},
      {"movw $0x1234,(%rax)",
       {0x66, 0xC7, 0x00, 0x34, 0x12},
       Kind::kStoreImmediate,
       2,
       2,
       Widen::kNone,
       0,
       false,
       0x1234,
       5},
      {"movq $-1,(%rax)",
       {0x48, 0xC7, 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
       Kind::kStoreImmediate,
       8,
       8,
       Widen::kNone,
       0,
       false,
       ~uint64_t(0),
       7},
      {"movb $1,0x0(%rip)",
       {0xC6, 0x05, 0, 0, 0, 0, 0x01},
       Kind::kStoreImmediate,
       1,
       1,
       Widen::kNone,
       0,
       false,
       1,
       7},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.assembly);
    std::optional<MemoryInstruction> move = DecodeMemoryInstruction(c.code);
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->kind, c.kind);
    EXPECT_EQ(move->memoryWidth, c.memoryWidth);
    // The decoder leaves registerWidth at its default for an immediate store, so the 8 in the movq
    // row is not compared.
    if (c.kind == Kind::kLoad) {
      EXPECT_EQ(move->registerWidth, c.registerWidth);
      EXPECT_EQ(move->widen, c.widen);
    }
    // An immediate store has no register operand, so its reg and highByte say nothing about the
    // move.
    if (c.kind != Kind::kStoreImmediate) {
      EXPECT_EQ(move->reg, c.reg);
      EXPECT_EQ(move->highByte, c.highByte);
    }
    // Compared for every kind: a move without an immediate must leave it at zero, and the movq row
    // needs all 64 bits set from its four bytes.
    EXPECT_EQ(move->immediate, c.immediate);
    EXPECT_EQ(move->length, c.length);
  }
}

TEST(HardwarePathDecode, OtherInstructionsAreNoMove) {
  // The cut-short load has mod 1 and rm 4, so its operand needs three bytes after the opcode and
  // only two are there. The lone 0x0F ends before its second opcode byte. The cmpb row does name
  // memory, but its opcode is not one of the moves.
  const std::vector<std::vector<uint8_t>> others = {
      {0x89, 0xC8},              // mov %ecx,%eax: no memory operand
      {0x80, 0x38, 0x00},        // cmpb $0,(%rax)
      {0xC6, 0x48, 0x10, 0x3F},  // C6 with a reg field other than 0
      {0x0F, 0xAF, 0x00},        // imul
      {0x8A, 0x44, 0x24},        // cut short in the displacement
      {0x0F},
  };
  for (const std::vector<uint8_t>& code : others) {
    EXPECT_FALSE(DecodeMemoryInstruction(code).has_value()) << code.size() << " bytes";
  }
}

}  // namespace
}  // namespace pc::ports::hardware_path
