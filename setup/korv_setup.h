// korv-setup: makes a personal installation of imgconv, a folder laid out
// as its DOS drive C:, and says how to start imgconv on it.
#pragma once

#include <string>
#include <vector>

namespace korv_setup {

// Exit statuses: made, refused (the folder holds an installation already,
// or a file cannot be written), usage error.
inline constexpr int kMade = 0;
inline constexpr int kRefused = 1;
inline constexpr int kUsage = 2;

int Main(const std::vector<std::string>& arguments);

}  // namespace korv_setup
