// What the files of the DOS layer share among themselves (not part of its
// interface).
#pragma once

#include <string>

namespace pc::dos {

// Host errno values as DOS error numbers. `hostPath` is the path the failing
// call was given: ENOENT becomes "path not found" when a directory on the way
// is missing, else "file not found".
int DosErrorFromErrno(int hostErrno, const std::string& hostPath);

// Puts the terminal back as the program found it, if keys were read raw.
void RestoreTerminal();

// Starts a new line on the console unless the cursor is at a line's start.
void ConsoleEndLine();

}  // namespace pc::dos
