// Descriptors 0, 1 and 2 are open before a program opens anything.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/dos/dos.h"

namespace pc::dos {
namespace {

bool startedClosed[3] = {};

}  // namespace

void OpenStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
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
