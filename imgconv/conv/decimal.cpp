/*
 * Turns decimal text into a 16-bit number and numbers back into text, with 0 standing for text
 * that does not parse.
 */
#include "imgconv/conv/decimal.h"

#include <charconv>

namespace imgconv {

int16_t StrToInt(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  int16_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters count as failure too: "12A" gives 0, not 12.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string IntToStr(int32_t n) {
  return std::to_string(n);
}

}  // namespace imgconv
