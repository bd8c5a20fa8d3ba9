// Descriptors 0, 1 and 2 are open before a program opens anything.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/dos/dos.h"

namespace pc::dos {

void OpenStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free descriptor, which is this one.
    const int opened = open("/dev/null", O_RDWR);
    if (opened == fd) continue;
    // Without /dev/null nothing can keep a message out of the next file
    // opened: the program does not start.
    std::_Exit(kNoStandardStreams);
  }
}

}  // namespace pc::dos
