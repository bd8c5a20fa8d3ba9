/*
 * Derives the socket path from the environment, so both ends arrive at the same one, and moves
 * fixed-size messages whole over a stream that may split them.
 */
#include "pc/gx/monitor_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pc::gx::monitor {

std::string SocketPath() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') display = std::getenv("WAYLAND_DISPLAY");
  if (display == nullptr || *display == '\0') return "";
  std::string name = "korv-monitor-";
  // Display ":0" gives "korv-monitor-_0"; a slash is replaced too, so it cannot add a folder to
  // the path.
  for (const char* c = display; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/" + name + ".sock";
  return "/tmp/" + name + "-" + std::to_string(getuid()) + ".sock";
}

bool SendMessage(int fd, const Message& message) {
  const char* p = reinterpret_cast<const char*>(&message);
  size_t left = sizeof message;
  while (left > 0) {
    // With MSG_NOSIGNAL a closed peer gives false instead of a SIGPIPE.
    ssize_t n = send(fd, p, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= size_t(n);
  }
  return true;
}

bool ReceiveMessage(int fd, Message& message) {
  char* p = reinterpret_cast<char*>(&message);
  size_t left = sizeof message;
  while (left > 0) {
    ssize_t n = recv(fd, p, left, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the peer closed; the message may be partly overwritten by then.
    if (n <= 0) return false;
    p += n;
    left -= size_t(n);
  }
  return true;
}

}  // namespace pc::gx::monitor
