// Starting the display program ("dalvex.exe " + dispsetup's argument) and
// reporting how it ended.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/expected.h"

namespace dispsetup {

inline constexpr std::string_view kDisplayProgram = "dalvex.exe ";

// The mouse driver's range while the display program runs.
inline constexpr int16_t kDisplayProgramMouseRange = 2504;

// Runs the command line without a shell (program file up to the first
// space, parameters from it on). With CHKEXEC=ON it first puts the screen
// back into text mode, sets the mouse up again when the pointing device is
// the mouse, and shows
// the command and waits for a key. A program that could not be run gives
// "Failure to Execdos: " + command + " execdoserror = " + status and a key
// wait. Returns the ExecDos status.
int16_t RunChecked(std::string_view commandLine, bool pointingDeviceIsMouse);

// RunChecked with the board let go while the program runs (it drives the
// board itself), then mode 8001h on the board at `ioBase` after a wait for
// its counter (the error when the counter never reads 0). An exit code other
// than 0 and 9, or an end by a signal, is reported and confirmed with a key.
// Returns the status dispsetup ends with: kExitDone, kExitDisplayProgramNotRun
// or kExitDisplayProgramFailed.
korv::Expected<int> RunDisplayProgram(std::string_view commandLine, uint16_t ioBase,
                                      bool pointingDeviceIsMouse);

}  // namespace dispsetup
