// The PC's I/O port bus and real-mode memory window, as the board programs
// reach them. Every access goes to the backend chosen by PC_PORTS: the
// simulated machine (PC_MACHINE, the default) or real hardware. With
// PC_TRACE set, each access is also written to that file, one line each:
//   out 0x0A21 b 0x3F          port write, byte ("w": word)
//   in 0x0A22 w 0x12FF         port read, with the value read
//   wr 0xA000:0x0010 b 0x3F    real-mode memory write at segment:offset
//   rd 0xA000:0x0010 w 0xFFFF  real-mode memory read
// PC_PORTS=hardware reaches the real ports (iopl) and the adapter memory
// window 0xA0000-0xFFFFF (/dev/mem) of an x86 PC; it needs root.
#pragma once

#include <cstdint>
#include <string>

namespace pc::ports {

// Which default machine a program uses when PC_MACHINE is not set.
enum class Family { kPlyxaPlus, kPlyxa };

// Chosen by each board program's Main before its first access; opening the
// machine happens on that first access. A machine that cannot be opened
// (damaged board file, hardware access refused) stops the program with a
// message naming the file or the reason.
void UseFamily(Family family);

// The exit status of a program stopped because its machine could not be
// opened (its message names the file or the reason).
inline constexpr int kMachineFailureExit = 3;

uint8_t InByte(uint16_t port);
void OutByte(uint16_t port, uint8_t value);
uint16_t InWord(uint16_t port);
void OutWord(uint16_t port, uint16_t value);

// Real-mode memory at segment:offset (linear = segment * 16 + offset).
uint8_t ReadMemoryByte(uint16_t segment, uint16_t offset);
void WriteMemoryByte(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t ReadMemoryWord(uint16_t segment, uint16_t offset);
void WriteMemoryWord(uint16_t segment, uint16_t offset, uint16_t value);

// Interrupt flag (CLI/STI); the simulated machine has nothing to interrupt.
void DisableInterrupts();
void EnableInterrupts();

// The bus's hook for this program: once wired, the first access also has
// the program's end close the bus (Terminate, and the hand-over of a
// chain), so the boards' state is written back and the PC_TRACE trace is
// complete. Without it nothing closes the bus but Close.
void WireBusClose();

// Writes the boards' state back and releases them (Terminate does this too
// once WireBusClose was called).
void Close();
// The same for the time a child program runs, so that it can reach the
// boards itself; the next access takes them again, and the trace goes on.
void Release();

}  // namespace pc::ports
