// hardware-path-tracer: runs a program of the suite with PC_PORTS=hardware
// on a machine without a board. It traces the program (and every process it
// starts) with ptrace and stands in for the PC around it:
//   - iopl is answered without reaching the kernel: success, or the error
//     given with --iopl-error. The I/O privilege is never really raised, so
//     every in and out faults; the tracer carries each out against the
//     simulated boards of PC_MACHINE (the models PC_PORTS=sim uses), sets
//     al/ax/eax and steps past the instruction.
//   - opening /dev/mem opens an empty memory file instead, and mapping it
//     maps the same range with no access at all, so every load and store in
//     the window faults too; the tracer carries it out against the boards'
//     memory at the physical address the mapping stands for. The accesses are
//     caught one by one rather than served from a copy kept in step, because
//     the boards decode their memory themselves (a bank register moves it, a
//     probe reads back 0xFF where nothing answers).
// Each access that reaches the boards is written to the --bus-trace file in
// the PC_TRACE format, memory by physical address and byte:
//   out 0x0A21 b 0x3F / in 0x0A22 w 0x12FF / in 0x0220 d 0x...  (doubleword)
//   wr 0x000A0010 b 0x3F / rd 0x000A0011 b 0xFF
// --family names the default machine used when PC_MACHINE is not set (as
// the program would pick it with PC_PORTS=sim).
// Exit status: the program's, 128 + N when signal N ended it, 125 when the
// tracer itself failed (the reason on standard error).
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/ports/backend.h"
#include "pc/ports/tests/hardware_path/instruction.h"

namespace pc::ports::hardware_path {
namespace {

constexpr int kTracerFailure = 125;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "hardware-path-tracer: %s\n", message.c_str());
  std::exit(kTracerFailure);
}

// A mapping of the fake /dev/mem: `size` bytes at `base` in the program
// stand for physical memory from `physical`.
struct Window {
  uint64_t base = 0, size = 0, physical = 0;
};

struct Tracee {
  bool started = false;      // its first stop (a new process's SIGSTOP) was seen
  bool ioPrivilege = false;  // a granted iopl(3)
  int memoryFd = -1;         // the stand-in for /dev/mem
  std::vector<Window> windows;
  // The code at each instruction that faulted so far: a program faults at
  // the same few instructions thousands of times.
  std::map<uint64_t, std::vector<uint8_t>> code;
  // What the syscall being run was turned into, for its exit stop.
  enum class Pending { kNone, kIopl, kOpenMemory, kMapMemory } pending = Pending::kNone;
  Window pendingWindow;
  int ioplLevel = 0;
};

class Tracer {
 public:
  Tracer(std::string family, int ioplError, FILE* trace)
      : family_(std::move(family)), ioplError_(ioplError), trace_(trace) {}

  int Run(char** command);

 private:
  Backend& Boards();
  void OnSyscallStop(pid_t pid);
  void OnSyscallEntry(pid_t pid, Tracee& tracee, user_regs_struct& regs);
  void OnSyscallExit(Tracee& tracee, user_regs_struct& regs);
  const std::vector<uint8_t>& CodeAt(pid_t pid, Tracee& tracee, uint64_t address);
  // True when the fault was an access the tracer carried out.
  bool OnSegmentationFault(pid_t pid, Tracee& tracee);
  void PortAccess(const PortInstruction& port, user_regs_struct& regs);
  bool MemoryAccess(const MemoryInstruction& move, const Window& window, uint64_t address,
                    user_regs_struct& regs);
  uint8_t ReadBoardMemory(uint32_t physical);
  void WriteBoardMemory(uint32_t physical, uint8_t value);

  std::string family_;
  int ioplError_;
  FILE* trace_;
  std::unique_ptr<Backend> boards_;
  std::map<pid_t, Tracee> tracees_;
};

user_regs_struct GetRegisters(pid_t pid) {
  user_regs_struct regs{};
  if (ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) Fail("cannot read registers");
  return regs;
}

void SetRegisters(pid_t pid, const user_regs_struct& regs) {
  if (ptrace(PTRACE_SETREGS, pid, nullptr, &regs) != 0) Fail("cannot set registers");
}

// Up to `size` bytes of the program's memory at `address` (fewer at the end
// of a mapping).
std::vector<uint8_t> ReadTraceeMemory(pid_t pid, uint64_t address, size_t size) {
  std::vector<uint8_t> bytes(size);
  iovec local{bytes.data(), size};
  iovec remote{reinterpret_cast<void*>(address), size};
  ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
  while (got < 0 && size > 1) {  // the code ends before a page it cannot read
    size = size / 2;
    local.iov_len = remote.iov_len = size;
    got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
  }
  bytes.resize(got < 0 ? 0 : size_t(got));
  return bytes;
}

std::string ReadTraceeString(pid_t pid, uint64_t address, size_t limit) {
  std::vector<uint8_t> bytes = ReadTraceeMemory(pid, address, limit);
  std::string text(bytes.begin(), bytes.end());
  return text.substr(0, text.find('\0'));
}

// The register `reg` (0-15 in ModRM order) of `regs`.
unsigned long long& Register(user_regs_struct& regs, int reg) {
  switch (reg) {
    case 0:
      return regs.rax;
    case 1:
      return regs.rcx;
    case 2:
      return regs.rdx;
    case 3:
      return regs.rbx;
    case 4:
      return regs.rsp;
    case 5:
      return regs.rbp;
    case 6:
      return regs.rsi;
    case 7:
      return regs.rdi;
    case 8:
      return regs.r8;
    case 9:
      return regs.r9;
    case 10:
      return regs.r10;
    case 11:
      return regs.r11;
    case 12:
      return regs.r12;
    case 13:
      return regs.r13;
    case 14:
      return regs.r14;
    default:
      return regs.r15;
  }
}

// Writes `value` into the low `width` bytes of `target` as the processor
// does: a 32-bit write clears the upper half, narrower ones keep the rest.
void WriteRegister(unsigned long long& target, int width, uint64_t value) {
  if (width >= 4) {
    target = width == 8 ? value : uint32_t(value);
    return;
  }
  const uint64_t mask = width == 1 ? 0xFF : 0xFFFF;
  target = (target & ~mask) | (value & mask);
}

Backend& Tracer::Boards() {
  if (!boards_) {
    korv::Expected<std::unique_ptr<Backend>> opened = OpenSimulatedMachine(family_);
    if (!opened) Fail(opened.GetError().text);
    boards_ = *std::move(opened);
  }
  return *boards_;
}

void Tracer::PortAccess(const PortInstruction& port, user_regs_struct& regs) {
  const uint16_t number = port.immediatePort ? *port.immediatePort : uint16_t(regs.rdx);
  const char width = port.width == 1 ? 'b' : port.width == 2 ? 'w' : 'd';
  const int digits = port.width * 2;
  // The boards are 16 bits wide: a doubleword reaches them as two words,
  // as the PC's bus splits it.
  Backend& boards = Boards();
  if (port.input) {
    uint32_t value = port.width == 1   ? boards.InByte(number)
                     : port.width == 2 ? boards.InWord(number)
                                       : boards.InWord(number) |
                                             uint32_t(boards.InWord(uint16_t(number + 2))) << 16;
    WriteRegister(regs.rax, port.width, value);
    std::fprintf(trace_, "in 0x%04X %c 0x%0*X\n", number, width, digits, value);
  } else {
    const uint32_t value = uint32_t(regs.rax) & (port.width == 4   ? 0xFFFFFFFFu
                                                 : port.width == 2 ? 0xFFFFu
                                                                   : 0xFFu);
    if (port.width == 1) {
      boards.OutByte(number, uint8_t(value));
    } else {
      boards.OutWord(number, uint16_t(value));
      if (port.width == 4) boards.OutWord(uint16_t(number + 2), uint16_t(value >> 16));
    }
    std::fprintf(trace_, "out 0x%04X %c 0x%0*X\n", number, width, digits, value);
  }
}

uint8_t Tracer::ReadBoardMemory(uint32_t physical) {
  const uint8_t value = Boards().ReadMemoryByte(physical);
  std::fprintf(trace_, "rd 0x%08X b 0x%02X\n", physical, value);
  return value;
}

void Tracer::WriteBoardMemory(uint32_t physical, uint8_t value) {
  Boards().WriteMemoryByte(physical, value);
  std::fprintf(trace_, "wr 0x%08X b 0x%02X\n", physical, value);
}

bool Tracer::MemoryAccess(const MemoryInstruction& move, const Window& window, uint64_t address,
                          user_regs_struct& regs) {
  if (address + move.memoryWidth > window.base + window.size) return false;
  const uint32_t physical = uint32_t(window.physical + (address - window.base));
  if (move.kind == MemoryInstruction::Kind::kLoad) {
    uint64_t value = 0;
    for (int i = 0; i < move.memoryWidth; ++i) {
      value |= uint64_t(ReadBoardMemory(physical + i)) << (8 * i);
    }
    const int bits = 8 * move.memoryWidth;
    if (move.widen == MemoryInstruction::Widen::kSign && bits < 64 && (value >> (bits - 1)) != 0) {
      value |= ~uint64_t(0) << bits;
    }
    if (move.highByte) {
      unsigned long long& target = Register(regs, move.reg - 4);
      target = (target & ~0xFF00ull) | ((value & 0xFF) << 8);
    } else {
      WriteRegister(Register(regs, move.reg), move.registerWidth, value);
    }
    return true;
  }
  uint64_t value = move.immediate;
  if (move.kind == MemoryInstruction::Kind::kStore) {
    value = move.highByte ? Register(regs, move.reg - 4) >> 8 : Register(regs, move.reg);
  }
  for (int i = 0; i < move.memoryWidth; ++i)
    WriteBoardMemory(physical + i, uint8_t(value >> (8 * i)));
  return true;
}

const std::vector<uint8_t>& Tracer::CodeAt(pid_t pid, Tracee& tracee, uint64_t address) {
  auto [entry, added] = tracee.code.try_emplace(address);
  if (added) entry->second = ReadTraceeMemory(pid, address, 16);
  return entry->second;
}

bool Tracer::OnSegmentationFault(pid_t pid, Tracee& tracee) {
  user_regs_struct regs = GetRegisters(pid);
  const std::vector<uint8_t>& code = CodeAt(pid, tracee, regs.rip);
  size_t length = 0;
  if (std::optional<PortInstruction> port = DecodePortInstruction(code)) {
    // Without the privilege the processor refuses the instruction.
    if (!tracee.ioPrivilege) return false;
    PortAccess(*port, regs);
    length = port->length;
  } else {
    siginfo_t info{};
    if (ptrace(PTRACE_GETSIGINFO, pid, nullptr, &info) != 0) return false;
    const uint64_t address = reinterpret_cast<uint64_t>(info.si_addr);
    const Window* window = nullptr;
    for (const Window& w : tracee.windows) {
      if (address >= w.base && address < w.base + w.size) window = &w;
    }
    if (window == nullptr) return false;
    std::optional<MemoryInstruction> move = DecodeMemoryInstruction(code);
    if (!move) {
      std::string bytes;
      for (uint8_t b : code) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        bytes += hex;
      }
      Fail("an instruction the tracer cannot carry out reaches the memory window (bytes" + bytes +
           ")");
    }
    if (!MemoryAccess(*move, *window, address, regs)) return false;
    length = move->length;
  }
  regs.rip += length;
  SetRegisters(pid, regs);
  return true;
}

void Tracer::OnSyscallEntry(pid_t pid, Tracee& tracee, user_regs_struct& regs) {
  tracee.pending = Tracee::Pending::kNone;
  switch (regs.orig_rax) {
    case SYS_iopl:
      tracee.pending = Tracee::Pending::kIopl;
      tracee.ioplLevel = int(regs.rdi);
      regs.orig_rax = ~0ull;  // the kernel runs no call at all
      SetRegisters(pid, regs);
      return;
    case SYS_open:
    case SYS_openat: {
      const uint64_t path = regs.orig_rax == SYS_open ? regs.rdi : regs.rsi;
      if (ReadTraceeString(pid, path, 64) != "/dev/mem") return;
      tracee.pending = Tracee::Pending::kOpenMemory;
      regs.orig_rax = SYS_memfd_create;
      regs.rdi = path;
      regs.rsi = MFD_CLOEXEC;
      SetRegisters(pid, regs);
      return;
    }
    case SYS_mmap:
      if (tracee.memoryFd < 0 || int(regs.r8) != tracee.memoryFd) return;
      tracee.pending = Tracee::Pending::kMapMemory;
      tracee.pendingWindow = {0, regs.rsi, regs.r9};
      regs.rdx = PROT_NONE;
      regs.r10 = MAP_PRIVATE | MAP_ANONYMOUS | (regs.r10 & MAP_FIXED);
      regs.r8 = ~0ull;
      regs.r9 = 0;
      SetRegisters(pid, regs);
      return;
    case SYS_close:
      if (tracee.memoryFd >= 0 && int(regs.rdi) == tracee.memoryFd) tracee.memoryFd = -1;
      return;
    case SYS_munmap:
      std::erase_if(tracee.windows, [&](const Window& w) {
        return w.base < regs.rdi + regs.rsi && regs.rdi < w.base + w.size;
      });
      return;
    default:
      return;
  }
}

void Tracer::OnSyscallExit(Tracee& tracee, user_regs_struct& regs) {
  const long result = long(regs.rax);
  switch (tracee.pending) {
    case Tracee::Pending::kIopl:
      regs.rax = ioplError_ != 0 ? -ioplError_ : 0;
      if (ioplError_ == 0) tracee.ioPrivilege = tracee.ioplLevel >= 3;
      break;
    case Tracee::Pending::kOpenMemory:
      if (result >= 0) tracee.memoryFd = int(result);
      break;
    case Tracee::Pending::kMapMemory:
      if (result < 0 && result > -4096) break;
      tracee.pendingWindow.base = regs.rax;
      tracee.windows.push_back(tracee.pendingWindow);
      break;
    case Tracee::Pending::kNone:
      break;
  }
}

void Tracer::OnSyscallStop(pid_t pid) {
  Tracee& tracee = tracees_[pid];
  __ptrace_syscall_info info{};
  if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) {
    Fail("cannot read the system call of process " + std::to_string(pid));
  }
  user_regs_struct regs = GetRegisters(pid);
  if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
    OnSyscallEntry(pid, tracee, regs);
  } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && tracee.pending != Tracee::Pending::kNone) {
    OnSyscallExit(tracee, regs);
    tracee.pending = Tracee::Pending::kNone;
    SetRegisters(pid, regs);
  }
}

int Tracer::Run(char** command) {
  const pid_t child = fork();
  if (child < 0) Fail(std::string("cannot start the program: ") + std::strerror(errno));
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
      std::fprintf(stderr, "hardware-path-tracer: cannot trace: %s\n", std::strerror(errno));
      _exit(kTracerFailure);
    }
    raise(SIGSTOP);
    execvp(command[0], command);
    std::fprintf(stderr, "hardware-path-tracer: cannot run %s: %s\n", command[0],
                 std::strerror(errno));
    _exit(kTracerFailure);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : kTracerFailure;
  }
  const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK |
                       PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
  if (ptrace(PTRACE_SETOPTIONS, child, nullptr, options) != 0) Fail("cannot set trace options");
  tracees_[child].started = true;
  ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
  int exitStatus = kTracerFailure;
  while (!tracees_.empty()) {
    const pid_t pid = waitpid(-1, &status, __WALL);
    if (pid < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (pid == child)
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      tracees_.erase(pid);
      continue;
    }
    if (!WIFSTOPPED(status)) continue;
    int deliver = 0;
    const int signal = WSTOPSIG(status);
    const int event = status >> 16;
    if (signal == (SIGTRAP | 0x80)) {
      OnSyscallStop(pid);
    } else if (event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK ||
               event == PTRACE_EVENT_CLONE) {
      unsigned long born = 0;
      ptrace(PTRACE_GETEVENTMSG, pid, nullptr, &born);
      // A new process inherits the privilege and the mappings; its first
      // stop may come before or after this one.
      Tracee inherited = tracees_[pid];
      inherited.pending = Tracee::Pending::kNone;
      auto [entry, added] = tracees_.try_emplace(pid_t(born), inherited);
      inherited.started = !added && entry->second.started;
      entry->second = inherited;
    } else if (event == PTRACE_EVENT_EXEC) {
      Tracee& tracee = tracees_[pid];
      tracee.windows.clear();
      tracee.code.clear();
      tracee.memoryFd = -1;
    } else if (event != 0) {
      // another event stop: nothing to do
    } else if (signal == SIGSEGV && OnSegmentationFault(pid, tracees_[pid])) {
      // carried out: the program goes on after the instruction
    } else if (signal == SIGSTOP && !tracees_[pid].started) {
      tracees_[pid].started = true;  // a new process's first stop
    } else {
      deliver = signal;
    }
    ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
  }
  boards_.reset();  // writes the boards' state back
  return exitStatus;
}

int ErrorNumber(const std::string& name) {
  if (name == "EPERM") return EPERM;
  if (name == "EACCES") return EACCES;
  if (name == "ENOSYS") return ENOSYS;
  if (name == "EINVAL") return EINVAL;
  Fail("--iopl-error takes EPERM, EACCES, ENOSYS or EINVAL, not " + name);
}

}  // namespace
}  // namespace pc::ports::hardware_path

int main(int argc, char** argv) {
  using namespace pc::ports::hardware_path;
  const char* usage =
      "usage: hardware-path-tracer [--family plyxa|plyxa-plus] [--iopl-error ERRNO] "
      "[--bus-trace FILE] -- PROGRAM [ARGUMENT...]";
  std::string family = "plyxa-plus", tracePath = "/dev/null";
  int ioplError = 0;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; at += 2) {
    if (at + 1 >= argc) Fail(usage);
    const std::string option = argv[at], value = argv[at + 1];
    if (option == "--family") {
      family = value;
    } else if (option == "--iopl-error") {
      ioplError = ErrorNumber(value);
    } else if (option == "--bus-trace") {
      tracePath = value;
    } else {
      Fail(usage);
    }
  }
  if (at + 1 >= argc) Fail(usage);
  FILE* trace = std::fopen(tracePath.c_str(), "w");
  if (trace == nullptr) Fail("cannot write " + tracePath + ": " + std::strerror(errno));
  Tracer tracer(family, ioplError, trace);
  const int status = tracer.Run(argv + at + 1);
  if (std::fclose(trace) != 0) Fail("cannot write " + tracePath);
  return status;
}
