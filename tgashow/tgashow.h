// tgashow name x y page: finds and programs an older PLYXA board, then
// loads a TGA image into its frame memory.
#pragma once

namespace tgashow {

// Exit statuses, one for each of the program's own messages, so a script
// can tell them apart. The stand-in PC adds its own (3 for a machine that
// cannot be used, 85 to 88 for input scripts and outputs).
inline constexpr int kExitLoaded = 0;  // also --help
inline constexpr int kExitImageNotFound = 110;
inline constexpr int kExitImageFormatError = 111;
inline constexpr int kExitInsufficientMemory = 112;
// The raster counter does not run: the picture is loaded all the same, and
// a load that fails as well ends with the load's status.
inline constexpr int kExitRasterCounterInoperative = 113;
inline constexpr int kExitUsage = 114;  // fewer than four arguments

// The whole program; ends through pc::dos::Terminate with one of the
// statuses above.
[[noreturn]] void TgashowMain(int argc, const char* const* argv);

}  // namespace tgashow
