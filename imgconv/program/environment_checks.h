// What imgconv takes from its environment before the screen is set up:
// the pointing device and tablet port (ZEL), the display (DISPLAYCFG) and
// whether Ctrl-Break may end the program (CHKMEM).
#pragma once

#include <cstdint>

#include "imgconv/shell/settings.h"

namespace imgconv {

// Looks for T510C, MOUSE, TCOM1..TCOM4 anywhere in ZEL, in any case, each
// word found applying in that order; sets the tablet port and returns the
// pointing device (mouse and port 1 when none is named).
uint16_t ReadZelVariable(Settings& settings);

// Screen size 640x480; a DISPLAYCFG other than SVGA or SVGA24 (any case)
// ends the program on the text screen with exit code 0.
void CheckDisplayCfg(Settings& settings);

// Ctrl-Break (and Ctrl-C) no longer ends the program unless CHKMEM is
// exactly "ON".
void ApplyChkMem();

}  // namespace imgconv
