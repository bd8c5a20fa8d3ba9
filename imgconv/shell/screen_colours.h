// The colours imgconv draws in: indices of the standard 16-colour palette
// that the form screen installs.
#pragma once

#include <cstdint>

namespace imgconv {

inline constexpr uint32_t kBlack = 0;
inline constexpr uint32_t kBlue = 1;
inline constexpr uint32_t kGreen = 2;
inline constexpr uint32_t kRed = 4;
inline constexpr uint32_t kLightGrey = 7;
inline constexpr uint32_t kYellow = 14;
inline constexpr uint32_t kWhite = 15;

}  // namespace imgconv
