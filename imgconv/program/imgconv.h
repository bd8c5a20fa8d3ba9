// imgconv [true]: converts TGA files to 6RN and back through the conversion
// form on the 640x480 screen, then hands the machine on to s.exe with "10".
// With "true" (exactly) as the first parameter, each file is asked for.
#pragma once

#include <string>
#include <vector>

#include "imgconv/shell/settings.h"

namespace imgconv {

// The program, with its parameters (without the program name). Every stop
// goes through pc::dos::Terminate; a chain that comes back returns
// kExitChainFailed.
int Main(const std::vector<std::string>& parameters);

// The end-of-run check: when the free heap differs from the baseline taken
// at the start, "Memory error: memavail=N hmem=B" and a key wait.
void CheckHeap(Settings& settings);

}  // namespace imgconv
