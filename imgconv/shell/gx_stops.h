// The two stops every kit call of imgconv hands its status to. Both return
// at once for 0; otherwise they write a line to standard output, wait for a
// key (the run's last key then) and end the program, GxCheck with
// kExitKitError, GxHalt with kExitKitHalt.
#pragma once

#include <cstdint>
#include <string_view>

#include "imgconv/shell/settings.h"

namespace imgconv {

// Takes the screen back to text first, then "Error N has occurred in a gx
// procedure". A kit call that fails again while the stop is under way is
// let go, so the first failure is the one reported.
void GxCheck(Settings& settings, int16_t status);

// Leaves the screen as it is: label + " error=" + N + " Halting!". Used
// for "gxsetbuffer", "gxinit", "gxSetDisplay(m)=" and "gxSetMode(m)=".
void GxHalt(Settings& settings, std::string_view label, int16_t status);

}  // namespace imgconv
