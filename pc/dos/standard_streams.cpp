// Descriptors 0, 1 and 2 are open before a program opens anything.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/dos/dos.h"

namespace pc::dos {
namespace {

bool startedClosed[3] = {};

}  // namespace

void OpenStandardStreams() {
  // One poll that waits for nothing tells which of the three are closed.
  struct pollfd streams[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  const bool polled = poll(streams, 3, 0) >= 0;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    const bool isOpen =
        polled ? (streams[fd].revents & POLLNVAL) == 0 : fcntl(fd, F_GETFD) >= 0 || errno != EBADF;
    if (isOpen) continue;
    // open takes the lowest free descriptor, which is this one. Read-only,
    // so that writing there still fails as it would on the closed
    // descriptor (EBADF), and reading ends at once.
    const int opened = open("/dev/null", O_RDONLY);
    if (opened == fd) {
      startedClosed[fd] = true;
      continue;
    }
    // Without /dev/null nothing can keep a message out of the next file
    // opened: the program does not start.
    std::_Exit(kNoStandardStreams);
  }
}

bool StartedClosed(int stream) {
  return stream >= STDIN_FILENO && stream <= STDERR_FILENO && startedClosed[stream];
}

}  // namespace pc::dos
