// Real hardware: the x86 I/O ports through iopl (the board's ports lie above
// 0x3FF, beyond what ioperm grants) and the adapter memory window
// 0xA0000-0xFFFFF through /dev/mem. Both need root.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/ports/backend.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace pc::ports {

#if defined(__x86_64__) || defined(__i386__)
namespace {

constexpr uint32_t kWindowStart = 0xA0000;
constexpr uint32_t kWindowSize = 0x60000;
// What is missing when a privileged call fails: the privilege, or the
// kernel's support for the call.
std::string Missing(int error, const char* support) {
  std::string cause = std::strerror(error);
  if (error == EPERM || error == EACCES) {
    if (geteuid() != 0) return cause + "; run as root";
    return cause + "; root here lacks the I/O privilege (CAP_SYS_RAWIO, which a container may " +
           "withhold, or a kernel lockdown)";
  }
  if (error == ENOSYS || error == EINVAL || error == ENOENT || error == ENXIO) {
    return cause + "; this kernel does not offer " + support;
  }
  return cause;
}

class Hardware : public Backend {
 public:
  explicit Hardware(volatile uint8_t* window) : window_(window) {}
  ~Hardware() override { munmap(const_cast<uint8_t*>(window_), kWindowSize); }

  uint8_t InByte(uint16_t port) override { return inb(port); }
  void OutByte(uint16_t port, uint8_t value) override { outb(value, port); }
  uint16_t InWord(uint16_t port) override { return inw(port); }
  void OutWord(uint16_t port, uint16_t value) override { outw(value, port); }
  // Outside the window nothing is mapped: reads give 0xFF, writes are lost.
  uint8_t ReadMemoryByte(uint32_t linear) override {
    return InWindow(linear) ? window_[linear - kWindowStart] : 0xFF;
  }
  void WriteMemoryByte(uint32_t linear, uint8_t value) override {
    if (InWindow(linear)) window_[linear - kWindowStart] = value;
  }
  uint16_t ReadMemoryWord(uint32_t linear) override {
    return uint16_t(ReadMemoryByte(linear) | (ReadMemoryByte(linear + 1) << 8));
  }
  void WriteMemoryWord(uint32_t linear, uint16_t value) override {
    WriteMemoryByte(linear, uint8_t(value));
    WriteMemoryByte(linear + 1, uint8_t(value >> 8));
  }
  korv::Status CheckState() override { return {}; }  // the boards keep it themselves

 private:
  static bool InWindow(uint32_t linear) {
    return linear >= kWindowStart && linear < kWindowStart + kWindowSize;
  }
  volatile uint8_t* window_;
};

}  // namespace

korv::Expected<std::unique_ptr<Backend>> OpenHardware() {
  if (iopl(3) != 0) {
    return korv::Error{std::string("PC_PORTS=hardware: cannot reach I/O ports (iopl: ") +
                       Missing(errno, "iopl (CONFIG_X86_IOPL_IOPERM)") + ")"};
  }
  int fd = open("/dev/mem", O_RDWR | O_SYNC | O_CLOEXEC);
  void* window =
      fd < 0 ? MAP_FAILED
             : mmap(nullptr, kWindowSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, kWindowStart);
  int saved = errno;
  if (fd >= 0) close(fd);
  if (window == MAP_FAILED) {
    return korv::Error{
        std::string("PC_PORTS=hardware: cannot map the real-mode memory window (/dev/mem: ") +
        Missing(saved, "/dev/mem (CONFIG_DEVMEM) up to 0xFFFFF") + ")"};
  }
  return std::unique_ptr<Backend>(
      std::make_unique<Hardware>(static_cast<volatile uint8_t*>(window)));
}

#else

korv::Expected<std::unique_ptr<Backend>> OpenHardware() {
  return korv::Error{
      "PC_PORTS=hardware: this processor has no I/O ports; real boards need an x86 PC"};
}

#endif

}  // namespace pc::ports
