// The screens imgconv runs on: the 640x480 16-colour form screen, the
// other displays by type, and the way back to text.
#pragma once

#include <cstdint>

#include "imgconv/shell/settings.h"
#include "pc/gx/gx.h"

namespace imgconv {

// The form screen's palette: the standard 16 colours, 6-bit red, green, blue.
extern const pc::gx::Palette& kFormPalette;

// Type 1 the form screen (display 7 with kFormPalette), 0 display 7 back in
// text mode; 2 display 8, 3 display 37, 4 display 5, 5 display 40, any
// other type keeps the display. Then 8-pixel transparent text, clipping to
// the whole display, colour 15, and SetUpMouse.
void SetUpScreen(Settings& settings, int16_t type);

// Graphics off, then SetUpMouse (a mode change resets the mouse driver).
void TextScreen(Settings& settings);

}  // namespace imgconv
