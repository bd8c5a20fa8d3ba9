// dispsetup [argument]: presets an older PLYXA board's display registers for
// the display program, then runs "dalvex.exe " + the argument when one is
// given.
#pragma once

#include <string>
#include <vector>

namespace dispsetup {

// Exit statuses. The program's own stops (DISPLAYCFG, PLYXA, the display
// program's failures) end with 0 after their message, as the suite's batch
// files expect. The stand-in PC adds its own: 3 when its machine cannot be
// opened, 85 and 86 for an input script that does not parse or runs out.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNoRasterCounter = 2;  // no board answers at the I/O base

// The whole program; a lone "--help" prints the usage and does nothing
// else. Returns the exit status.
int Main(const std::vector<std::string>& parameters);

}  // namespace dispsetup
