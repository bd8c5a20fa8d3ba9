// The mouse driver set-up of imgconv and dispsetup: both program the
// driver the same way after a mode change, which resets it.
#pragma once

#include <cstdint>

namespace korv {

// Interrupt 33h: mickey ratio 15 by 15 (function 0Fh), both ranges 0 to
// `range` (functions 7 and 8), double-speed threshold 10 (function 13h), and
// a read of the motion counters to clear them (function 0Bh).
void SetUpMouseDriver(int16_t range);

}  // namespace korv
