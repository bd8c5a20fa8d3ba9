// A scratch file of the program's own that no folder shows: opened with
// O_TMPFILE, or where the file system has none, made under a dot name and
// removed at once. Either way it goes with its last descriptor.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace korv {

// A descriptor open for reading and writing, or -1 with errno set.
inline int OpenUnnamedFile(const std::string& folder) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/.korv-scratch-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

}  // namespace korv
