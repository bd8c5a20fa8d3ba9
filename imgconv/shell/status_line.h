// The status line: the bottom strip of the screen, text row 48.
#pragma once

#include <cstdint>
#include <string_view>

#include "imgconv/shell/settings.h"

namespace imgconv {

// Black text on light grey at `column` (pixel 8 column - 8, 470); with
// clearFirst the strip (0, 469)..(639, 479) is painted afresh first.
// Colour and write mode are kept.
void ShowStatus(Settings& settings, int16_t column, std::string_view text, bool clearFirst);

}  // namespace imgconv
