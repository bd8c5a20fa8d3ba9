// Where the kit's picture is shown. PC_SCREEN picks the screen:
//   headless  nothing on view; PNG snapshots only;
//   window    a window owned by the monitor process (korv-monitor), which
//             keeps showing the last picture after the program ends;
//   unset     window when a display is reachable, else headless.
// Either way PC_SNAPSHOT names a PNG that receives the picture when the
// program ends, and a script's "snap FILE" writes one on the spot, once the
// program has wired the screen's hooks (WireScreenHooks in gx.h).
//
// A snapshot is the selected display's video memory as a monitor shows it,
// in text mode too. The PNG records the display code and whether graphics
// is on in its text entries "display" and "graphics". The window shows the
// same, except in text mode once the program has shown graphics or written
// text: then it shows the 80x25 text screen (text also goes to the
// terminal). Text written while graphics is on shows the text screen too,
// until the next drawing. Text written while a window is up already reaches
// it before the kit starts; no window is opened for text alone.
#pragma once

#include <cstdint>
#include <string>

#include "base/expected.h"

namespace pc::gx::screen {

// Opens the screen (on Initialise). kOk, or kNoScreen when PC_SCREEN=window
// and no window can be had, or PC_SCREEN names no screen.
int16_t Open();

// Whether the picture is on view in a window.
bool Shown();

// Drawing happened; a window is brought up to date now and then.
void Changed();

// The picture as PNG; an Error "cannot write PATH (reason)" when the file
// cannot be written. Before a display is selected the picture is 640x480
// black.
korv::Status WriteSnapshot(const std::string& path);

// Lets go of the window (tests; Reset).
void Close();

// WireScreenHooks: the hooks above, from now on.
void Wire();

}  // namespace pc::gx::screen
