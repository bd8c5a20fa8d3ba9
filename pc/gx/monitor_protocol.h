// What a program and the monitor (korv-monitor, the process that owns the
// window) say to each other over the monitor's socket. The picture itself
// travels through a shared-memory block the program creates: a FrameHeader
// followed by width x height pixels of 3 bytes (r, g, b).
#pragma once

#include <cstdint>
#include <string>

namespace pc::gx::monitor {

inline constexpr int kMaxWidth = 1024;
inline constexpr int kMaxHeight = 768;

struct FrameHeader {
  int32_t width;
  int32_t height;
};
inline constexpr size_t kSharedSize = sizeof(FrameHeader) + size_t(kMaxWidth) * kMaxHeight * 3;

enum Kind : uint32_t {
  // program -> monitor
  kAttach = 1,  // name: the shared-memory block; the monitor answers kAttached
  kFrame = 2,   // a new picture is in the block
  // monitor -> program
  kAttached = 10,
  kKey = 11,      // a: key code (< 256 ordinary, 0x100 | scan code extended)
  kPointer = 12,  // a, b: picture pixel x, y
  kButtons = 13,  // a: pc::input button bits
};

struct Message {
  uint32_t kind = 0;
  int32_t a = 0;
  int32_t b = 0;
  char name[52] = {};
};
static_assert(sizeof(Message) == 64);

// The socket of the monitor serving this user's display: in
// $XDG_RUNTIME_DIR, or /tmp, named after the display ("" when neither
// DISPLAY nor WAYLAND_DISPLAY is set).
std::string SocketPath();

// Whole-message transfer on a stream socket; false on end or error.
bool SendMessage(int fd, const Message& message);
bool ReceiveMessage(int fd, Message& message);

}  // namespace pc::gx::monitor
