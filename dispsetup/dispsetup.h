// dispsetup [argument]: presets an older PLYXA board's display registers for
// the display program, then runs "dalvex.exe " + the argument when one is
// given.
#pragma once

#include <string>
#include <vector>

namespace dispsetup {

// Exit statuses, one for each of the program's own stops and failure
// reports, so a script can tell them apart. The stand-in PC adds its own:
// 3 when its machine cannot be opened, 85 and 86 for an input script that
// does not parse or runs out.
inline constexpr int kExitDone = 0;  // preset, the display program run and ended with 0 or 9
inline constexpr int kExitNoRasterCounter = 2;  // no board answers at the I/O base
inline constexpr int kExitDisplayCfgNotSet = 110;
inline constexpr int kExitUnknownResolution = 111;
inline constexpr int kExitCgaDriverNotRegistered = 112;
inline constexpr int kExitPlyxaNotSet = 113;
inline constexpr int kExitDisplayProgramNotRun = 114;  // "Failure to Execdos: ..."
inline constexpr int kExitDisplayProgramFailed = 115;  // "Failure to execndl, ..."

// The whole program; a lone "--help" prints the usage and does nothing
// else. Returns the exit status.
int Main(const std::vector<std::string>& parameters);

}  // namespace dispsetup
