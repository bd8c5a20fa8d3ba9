// veldorin: brings a PLYXA+ board into a working video mode in one pass from
// an INI file. `veldorin INI-file [N]`.
#pragma once

#include <cstdint>

#include "base/expected.h"
#include "veldorin/records.h"

namespace korv::veldorin {

// Exit codes of a run (3 is the stand-in PC's own: its machine could not be
// opened).
enum ExitCode : int {
  kExitDone = 0,             // "PLYXA+ Initialization : done"
  kExitIncorrectSyntax = 1,  // no INI file could be read; no port touched
  kExitBoardNotFound = 2,    // no signature in the EEPROM; nothing programmed
  kExitMemoryMismatch = 4,   // programmed, but the INI file does not suit the board's memory
};

// The program: start-up lines, the PLYXA variable, the arguments, then
// LoadInitParam. Returns the exit code.
int VeldorinMain(int argc, const char* const argv[]);

// Everything after the start-up lines: reads the INI file into the run's
// records, checks the board and programs it. Returns the exit code.
int LoadInitParam(Records& run, const char* initFile);

// The last step of the video registers' programming: compares the INI
// file's vidPERM with the board's memory-configuration code. When they do
// not suit each other, the error is the warning's text, with its status 1
// to 3.
korv::Status CheckMemoryConfiguration(int16_t vidPERM, int16_t memoryCode);

// The AUTOEXEC.BAT advice after a successful run without N: the lines to
// add, with the PLYXA+ variable naming the board's memory in bytes.
void SetEnvironmentVar(const char* initFile, int16_t memoryCode);

}  // namespace korv::veldorin
