// What the files of the DOS layer share among themselves (not part of its
// interface).
#pragma once

#include <string>
#include <string_view>

namespace pc::dos {

// Host errno values as DOS error numbers. `hostPath` is the path the failing
// call was given: ENOENT becomes "path not found" when a directory on the way
// is missing, else "file not found".
int DosErrorFromErrno(int hostErrno, const std::string& hostPath);

// Puts the terminal back as the program found it, if keys were read raw.
void RestoreTerminal();

// Starts a new line on the console unless the cursor is at a line's start.
void ConsoleEndLine();

// The text screen (text_screen.h) follows the console: what is written, a
// clear, a cursor move and the colours of what comes next.
void TextScreenWrite(std::string_view cp437);
void TextScreenClear();
void TextScreenSetCursor(int row, int column);
void TextScreenSetColours(int text, int background);

}  // namespace pc::dos
