// Decimal conversion of the program's 16-bit numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace imgconv {

// Skips leading blanks; text that is not a number (or does not fit in 16
// bits) gives 0.
int16_t StrToInt(std::string_view text);
std::string IntToStr(int32_t n);

}  // namespace imgconv
