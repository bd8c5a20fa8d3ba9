#include "pc/gx/monitor_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "pc/gx/monitor_protocol.h"
#include "pc/input/input.h"

namespace pc::gx {

namespace {

constexpr int kMonitorStartTimeoutMs = 10000;
constexpr int kAttachTimeoutMs = 5000;

int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The monitor stands beside the program in the build tree and in the
// installed suite's private folder (KORV_MONITOR_FROM_BIN, relative to the
// programs' folder) once installed.
std::string MonitorBinary() {
  std::vector<char> self(PATH_MAX + 1, '\0');
  ssize_t n = readlink("/proc/self/exe", self.data(), PATH_MAX);
  if (n <= 0) return "";
  std::string path(self.data(), size_t(n));
  std::string folder = path.substr(0, path.rfind('/') + 1);
  std::string beside = folder + "korv-monitor";
  if (access(beside.c_str(), X_OK) == 0) return beside;
  return folder + KORV_MONITOR_FROM_BIN "/korv-monitor";
}

// Starts the monitor detached from this program (its own session, no
// inherited output), so the program's exit is never held up by it. True
// once the monitor reports that its window is open.
bool StartMonitor(const std::string& socketPath) {
  std::string binary = MonitorBinary();
  if (binary.empty() || access(binary.c_str(), X_OK) != 0) return false;
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return false;
  pid_t child = fork();
  if (child < 0) {
    close(ready[0]);
    close(ready[1]);
    return false;
  }
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, 0);
      dup2(devNull, 1);
      dup2(devNull, 2);
      dup2(ready[1], 3);  // dup2 clears close-on-exec
      for (int fd = 4; fd < 1024; ++fd) close(fd);
      execl(binary.c_str(), "korv-monitor", socketPath.c_str(), "3", static_cast<char*>(nullptr));
    }
    _exit(0);
  }
  close(ready[1]);
  waitpid(child, nullptr, 0);
  pollfd wait{ready[0], POLLIN, 0};
  char answer = 0;
  bool ok = poll(&wait, 1, kMonitorStartTimeoutMs) == 1 && read(ready[0], &answer, 1) == 1 &&
            answer == '1';
  close(ready[0]);
  return ok;
}

bool WaitReadable(int fd, int timeoutMs) {
  pollfd wait{fd, POLLIN, 0};
  return poll(&wait, 1, timeoutMs) == 1;
}

}  // namespace

bool MonitorLink::Connect(bool startMonitor) {
  std::string path = monitor::SocketPath();
  if (path.empty()) return false;
  socket_ = ConnectTo(path);
  if (socket_ < 0 && startMonitor && StartMonitor(path)) socket_ = ConnectTo(path);
  if (socket_ < 0) return false;

  static int blocks = 0;
  std::string name = "/korv-gx-" + std::to_string(getpid()) + "-" + std::to_string(++blocks);
  int shm = shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  bool ok = shm >= 0 && ftruncate(shm, monitor::kSharedSize) == 0;
  if (ok) {
    void* mapped = mmap(nullptr, monitor::kSharedSize, PROT_READ | PROT_WRITE, MAP_SHARED, shm, 0);
    ok = mapped != MAP_FAILED;
    if (ok) shared_ = static_cast<uint8_t*>(mapped);
  }
  if (shm >= 0) close(shm);
  if (ok) {
    monitor::Message attach{monitor::kAttach};
    std::strncpy(attach.name, name.c_str(), sizeof attach.name - 1);
    monitor::Message answer;
    ok = monitor::SendMessage(socket_, attach) && WaitReadable(socket_, kAttachTimeoutMs) &&
         monitor::ReceiveMessage(socket_, answer) && answer.kind == monitor::kAttached;
  }
  // Once the monitor holds the block (or failed to), the name is not needed:
  // nothing is left behind whatever becomes of either process.
  shm_unlink(name.c_str());
  if (!ok) Close();
  return ok;
}

void MonitorLink::Present(const VideoAdapter& adapter) {
  if (socket_ < 0 || adapter.mode() == nullptr) return;
  std::vector<uint8_t> rgb;
  adapter.Render(rgb);
  Present(rgb, adapter.mode()->width, adapter.mode()->height);
}

void MonitorLink::Present(const std::vector<uint8_t>& rgb, int width, int height) {
  if (socket_ < 0 || width > monitor::kMaxWidth || height > monitor::kMaxHeight ||
      rgb.size() != size_t(width) * size_t(height) * 3) {
    return;
  }
  monitor::FrameHeader header{width, height};
  std::memcpy(shared_, &header, sizeof header);
  std::memcpy(shared_ + sizeof header, rgb.data(), rgb.size());
  if (!monitor::SendMessage(socket_, monitor::Message{monitor::kFrame})) Close();
}

void MonitorLink::Pump() {
  monitor::Message message;
  while (socket_ >= 0 && WaitReadable(socket_, 0)) {
    if (!monitor::ReceiveMessage(socket_, message)) {
      Close();  // the window was closed; the program goes on without it
      return;
    }
    switch (message.kind) {
      case monitor::kKey:
        pc::input::PostKey(uint16_t(message.a));
        break;
      case monitor::kPointer:
        pc::input::PostPointer(message.a, message.b);
        break;
      case monitor::kButtons:
        pc::input::PostButtons(uint16_t(message.a));
        return;  // the rest once the program has seen the buttons
      default:
        break;
    }
  }
}

void MonitorLink::Close() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (shared_ != nullptr) munmap(shared_, monitor::kSharedSize);
  shared_ = nullptr;
}

}  // namespace pc::gx
