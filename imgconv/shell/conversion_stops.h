// imgconv's two stops for a conversion that failed (conversion_failure.h):
// a file that could not be read or written is the run-time error stop
// ("Runtime error N at ...", exit status N); a store failure is the
// memory-failure screen.
#pragma once

#include "base/expected.h"
#include "imgconv/shell/settings.h"

namespace imgconv {

// Returns at once for success; otherwise ends the program with the stop
// the failure calls for.
void StopOnConversionFailure(Settings& settings, const korv::Status& conversion);

// The memory-failure screen: the display back to text, "Memory failure on
// host computer: " and the reason at column 10, row 10 (with CHKMEM=ON the
// reason once more below), a key awaited (the run's last key then), and
// the end of the program with kExitMemoryFailure.
[[noreturn]] void MemoryFailureStop(Settings& settings, uint8_t storeStatus);

}  // namespace imgconv
