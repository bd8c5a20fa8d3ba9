// korv-setup: makes a personal installation of imgconv, a folder laid out
// as its DOS drive C:, and says how to start imgconv on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korv_setup {

// Exit statuses: made, refused (the folder holds an installation already,
// cannot be made or named in PC_DRIVES, a file cannot be written, the
// start line cannot be printed: then nothing the run made is left), usage
// error.
inline constexpr int kMade = 0;
inline constexpr int kRefused = 1;
inline constexpr int kUsage = 2;

// `delivered` says whether what was printed on standard output reached it
// (and has said why not).
int Main(const std::vector<std::string>& arguments, const std::function<bool()>& delivered);

}  // namespace korv_setup
