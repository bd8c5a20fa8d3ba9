// Message boxes and yes-or-no questions on imgconv's screen, in text cells.
// Each opens the window, waits with the pointer shown, and closes it again,
// leaving the screen as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/fixed_string.h"
#include "imgconv/shell/settings.h"

namespace imgconv {

using MessageLine = korv::FixedString<50>;
using QuestionLine = korv::FixedString<80>;

// Line 0 is the title (white, centred), lines 1..lastLine the message
// (black), "Continue" (yellow) in the bottom bar. The box is as wide as its
// longest line, title included, plus 2. A key or click closes it; its code
// becomes the last key.
void MessageBox(Settings& settings, int16_t left, int16_t top, int16_t lastLine,
                std::span<const MessageLine> lines);

// MessageBox of a title and two lines, each cut to 50 characters.
void MessageBox3(Settings& settings, int16_t left, int16_t top, std::string_view title,
                 std::string_view line1, std::string_view line2);

// Two lines of question in `colour` over a green "yes" half and a red "no"
// half. The box is as wide as the longer line plus 3, but ends at the
// screen's last column at the latest: a longer line is wrapped there, onto
// the rows above (the first line) or below (the second) its own. Yes when
// the key (in upper case) is yesKey (in upper case), or when the pointer
// rests on the green half as the wait ends, whatever ended it.
bool AskYesNo(Settings& settings, int16_t left, int16_t top, std::string_view line1,
              std::string_view line2, std::string_view yesText, std::string_view noText,
              uint32_t colour, char yesKey);

}  // namespace imgconv
