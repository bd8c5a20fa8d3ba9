// Where the targets that need files write them: TMPDIR when it is set, so a
// campaign can keep its many small writes on a tmpfs, else /tmp.
#pragma once

#include <cstdlib>
#include <string>

inline std::string ScratchFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}
