// The graphics library linked into dispsetup. The program uses it for two
// things only: it registers the library's CGA driver at start, and it asks
// for the text mode the screen had before any graphics mode before showing
// the CHKEXEC prompt. dispsetup itself never leaves text mode.
#pragma once

#include <cstdint>

namespace dispsetup {

// The driver's number (0 or more), or the library's negative refusal. The
// driver is linked in, so registration succeeds.
int16_t RegisterCgaDriver();

// Back to the text mode the program started in; the screen here has not
// left it.
void RestoreTextMode();

}  // namespace dispsetup
