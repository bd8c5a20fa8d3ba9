// korv-monitor: the window of the stand-in PC's screen. Programs connect to
// its socket and hand it their picture through shared memory; it sends
// their keys and pointer back. It keeps showing the last picture when the
// program is gone, lets the next program take over, and ends when the
// window is closed.
//
// Usage: korv-monitor SOCKET READY-FD (started by the kit; it writes '1' to
// READY-FD once the window is open and the socket listens).
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/gx/monitor_protocol.h"
#include "pc/input/input.h"

namespace {

using pc::gx::monitor::FrameHeader;
using pc::gx::monitor::Message;
namespace monitor = pc::gx::monitor;

std::string gSocketPath;
ino_t gSocketInode = 0;
volatile sig_atomic_t gStopRequested = 0;

void RequestStop(int) {
  gStopRequested = 1;
}

// Only our own socket: a monitor that started after us may have the name now.
void RemoveSocket() {
  struct stat now {};
  if (!gSocketPath.empty() && stat(gSocketPath.c_str(), &now) == 0 && now.st_ino == gSocketInode) {
    unlink(gSocketPath.c_str());
  }
}

// -1 when the socket cannot be had; 0 when another monitor already serves it.
int Listen(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, raw, sizeof address) != 0) {
    if (errno != EADDRINUSE) return close(fd), -1;
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool alive = connect(probe, raw, sizeof address) == 0;
    close(probe);
    if (alive) return close(fd), 0;
    unlink(path.c_str());  // left by a monitor that died
    if (bind(fd, raw, sizeof address) != 0) return close(fd), -1;
  }
  if (listen(fd, 4) != 0) return close(fd), -1;
  return fd;
}

// Keys as the BIOS gives them: characters, control keys, extended keys.
int KeyCode(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    case SDLK_UP:
      return 0x148;
    case SDLK_DOWN:
      return 0x150;
    case SDLK_LEFT:
      return 0x14B;
    case SDLK_RIGHT:
      return 0x14D;
    case SDLK_HOME:
      return 0x147;
    case SDLK_END:
      return 0x14F;
    case SDLK_PAGEUP:
      return 0x149;
    case SDLK_PAGEDOWN:
      return 0x151;
    case SDLK_INSERT:
      return 0x152;
    case SDLK_DELETE:
      return 0x153;
    default:
      break;
  }
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) return 0x100 | (0x3B + key.sym - SDLK_F1);
  if ((key.mod & KMOD_CTRL) && key.sym >= SDLK_a && key.sym <= SDLK_z) return key.sym - SDLK_a + 1;
  return -1;  // characters come as text input
}

uint16_t ButtonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return pc::input::kLeft;
    case SDL_BUTTON_RIGHT:
      return pc::input::kRight;
    case SDL_BUTTON_MIDDLE:
      return pc::input::kMiddle;
    default:
      return 0;
  }
}

class Monitor {
 public:
  bool Open() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    // When the display cannot be reached SDL settles for a driver that draws
    // into memory. Such a "window" is seen by no one and can never be closed,
    // so this monitor would outlive everything; better no window at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "dummy") == 0) {
      std::fprintf(stderr, "korv-monitor: no display to open a window on (%s)\n",
                   driver == nullptr ? "no video driver" : driver);
      return false;
    }
    window_ = SDL_CreateWindow("KORV", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                               SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return false;
    frame_.assign(size_t(640) * 480 * 3, 0);
    Resize(640, 480);
    SDL_ShowWindow(window_);
    SDL_StartTextInput();
    Draw();
    return true;
  }

  void Run(int listener) {
    while (!gStopRequested) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, 10)) {
        do {
          if (!Handle(event)) return;
        } while (SDL_PollEvent(&event));
      }
      pollfd fds[2] = {{listener, POLLIN, 0}, {client_, POLLIN, 0}};
      if (poll(fds, client_ >= 0 ? 2 : 1, 0) <= 0) continue;
      if (fds[0].revents & POLLIN) TakeOver(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
      if (client_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) Serve();
    }
  }

 private:
  // The newest program takes the screen over.
  void TakeOver(int client) {
    if (client < 0) return;
    Drop();
    client_ = client;
  }

  void Drop() {
    if (client_ >= 0) close(client_);
    client_ = -1;
    if (shared_ != nullptr) munmap(shared_, monitor::kSharedSize);
    shared_ = nullptr;
  }

  void Serve() {
    Message message;
    if (!monitor::ReceiveMessage(client_, message)) return Drop();  // the last picture stays
    if (message.kind == monitor::kAttach) {
      message.name[sizeof message.name - 1] = '\0';
      int shm = shm_open(message.name, O_RDONLY | O_CLOEXEC, 0);
      if (shm >= 0) {
        void* mapped = mmap(nullptr, monitor::kSharedSize, PROT_READ, MAP_SHARED, shm, 0);
        close(shm);
        if (mapped != MAP_FAILED) shared_ = static_cast<uint8_t*>(mapped);
      }
      if (shared_ == nullptr || !monitor::SendMessage(client_, Message{monitor::kAttached})) Drop();
    } else if (message.kind == monitor::kFrame && shared_ != nullptr) {
      FrameHeader header;
      std::memcpy(&header, shared_, sizeof header);
      if (header.width < 1 || header.height < 1 || header.width > monitor::kMaxWidth ||
          header.height > monitor::kMaxHeight) {
        return;
      }
      frame_.assign(shared_ + sizeof header,
                    shared_ + sizeof header + size_t(header.width) * header.height * 3);
      if (header.width != width_ || header.height != height_) Resize(header.width, header.height);
      Draw();
    }
  }

  // The picture at the largest whole scale that fits the desktop.
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
    SDL_Rect desktop{0, 0, width, height};
    SDL_GetDisplayUsableBounds(0, &desktop);
    int scale = std::max(1, std::min(desktop.w / width, desktop.h / height));
    SDL_SetWindowSize(window_, width * scale, height * scale);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_RenderSetLogicalSize(renderer_, width, height);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
  }

  void Draw() {
    SDL_UpdateTexture(texture_, nullptr, frame_.data(), width_ * 3);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Input goes only to a program that has attached: one still starting
  // waits for its answer to the attach and would take an event for it.
  void Send(monitor::Kind kind, int32_t a, int32_t b = 0) {
    if (client_ >= 0 && shared_ != nullptr && !monitor::SendMessage(client_, Message{kind, a, b})) {
      Drop();
    }
  }

  // False when the window was closed.
  bool Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        Draw();
        break;
      case SDL_TEXTINPUT:
        for (const char* c = event.text.text; *c; ++c) {
          if (uint8_t(*c) < 0x80) Send(monitor::kKey, uint8_t(*c));
        }
        break;
      case SDL_KEYDOWN:
        if (int code = KeyCode(event.key.keysym); code >= 0) Send(monitor::kKey, code);
        break;
      case SDL_MOUSEMOTION:
        Send(monitor::kPointer, std::clamp(event.motion.x, 0, width_ - 1),
             std::clamp(event.motion.y, 0, height_ - 1));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        uint16_t bit = ButtonBit(event.button.button);
        buttons_ = event.type == SDL_MOUSEBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit;
        Send(monitor::kPointer, std::clamp(event.button.x, 0, width_ - 1),
             std::clamp(event.button.y, 0, height_ - 1));
        Send(monitor::kButtons, buttons_);
        break;
      }
      default:
        break;
    }
    return true;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint8_t> frame_;
  int width_ = 0, height_ = 0;
  int client_ = -1;
  uint8_t* shared_ = nullptr;
  uint16_t buttons_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // This run's wiring: none. The monitor is the window's own process; the
  // programs' screens talk to it over its socket.
  pc::dos::OpenStandardStreams();
  if (argc != 3) {
    std::fprintf(stderr, "usage: korv-monitor SOCKET READY-FD\n");
    return 2;
  }
  int ready = std::atoi(argv[2]);
  int listener = Listen(argv[1]);
  if (listener < 0) return 1;
  if (listener == 0) {  // another monitor got there first; programs use that one
    (void)!write(ready, "1", 1);
    return 0;
  }
  gSocketPath = argv[1];
  struct stat bound {};
  if (stat(argv[1], &bound) == 0) gSocketInode = bound.st_ino;
  std::atexit(RemoveSocket);  // also when the display goes away under us
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, RequestStop);
  Monitor monitor;
  if (!monitor.Open()) return 1;
  (void)!write(ready, "1", 1);
  close(ready);
  monitor.Run(listener);
  return 0;
}
