// Host errno values turned into DOS error numbers; shared by the files and
// the directory search of the DOS layer (not part of its interface).
#pragma once

#include <string>

namespace pc::dos {

// `hostPath` is the path the failing call was given: ENOENT becomes "path not
// found" when a directory on the way is missing, else "file not found".
int DosErrorFromErrno(int hostErrno, const std::string& hostPath);

}  // namespace pc::dos
