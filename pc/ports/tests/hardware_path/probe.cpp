// hardware-path-probe: every form of in and out the tracer must carry out,
// each with a register full of known bits around it, so that a test sees
// both what reached the bus and what came back into the register. It asks
// for the privilege as the port layer does (unless its argument is
// `unprivileged`) and prints one line per form:
//   inb-dx 0x...   the whole rax after the instruction
#include <sys/io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint64_t kFilled = 0x1122334455667788;

void Show(const char* form, uint64_t rax) {
  std::printf("%s 0x%016llX\n", form, static_cast<unsigned long long>(rax));
}

}  // namespace

int main(int argc, char** argv) {
  const bool privileged = argc < 2 || std::strcmp(argv[1], "unprivileged") != 0;
  if (privileged && iopl(3) != 0) {
    std::printf("iopl: %s\n", std::strerror(errno));
    return 1;
  }
  uint64_t rax = kFilled;
  asm volatile("movw $0x0300, %%dx\n\tinb %%dx, %%al" : "+a"(rax) : : "rdx");
  Show("inb-dx", rax);
  rax = kFilled;
  asm volatile("movw $0x0300, %%dx\n\tinw %%dx, %%ax" : "+a"(rax) : : "rdx");
  Show("inw-dx", rax);
  rax = kFilled;
  asm volatile("movw $0x0300, %%dx\n\tinl %%dx, %%eax" : "+a"(rax) : : "rdx");
  Show("inl-dx", rax);
  rax = kFilled;
  asm volatile("inb $0x80, %%al" : "+a"(rax));
  Show("inb-imm", rax);
  rax = kFilled;
  asm volatile("inw $0x80, %%ax" : "+a"(rax));
  Show("inw-imm", rax);
  rax = kFilled;
  asm volatile("inl $0x80, %%eax" : "+a"(rax));
  Show("inl-imm", rax);
  rax = kFilled;
  asm volatile("movw $0x0302, %%dx\n\toutb %%al, %%dx" : : "a"(rax) : "rdx");
  asm volatile("movw $0x0302, %%dx\n\toutw %%ax, %%dx" : : "a"(rax) : "rdx");
  asm volatile("movw $0x0302, %%dx\n\toutl %%eax, %%dx" : : "a"(rax) : "rdx");
  asm volatile("outb %%al, $0x84" : : "a"(rax));
  asm volatile("outw %%ax, $0x84" : : "a"(rax));
  asm volatile("outl %%eax, $0x84" : : "a"(rax));
  Show("out", rax);
  return 0;
}
