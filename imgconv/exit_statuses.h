// imgconv's exit statuses, one for each of its own stops, so a script can
// tell them apart. A run that did what was asked, the user's own Esc
// included, hands over to s.exe and ends with its status. The run-time
// error stop ends with the DOS error number (2, 100, 101, ...), Ctrl-C with
// 255, and the stand-in PC adds its own (3, 85 to 88).
#pragma once

namespace imgconv {

inline constexpr int kExitDone = 0;  // --help
inline constexpr int kExitDisplayCfgNotSet = 110;
inline constexpr int kExitUserFileMissing = 111;  // USRFL.ZEL
inline constexpr int kExitNoMouseDriver = 112;
inline constexpr int kExitKitError = 113;               // "Error N has occurred in a gx procedure"
inline constexpr int kExitKitHalt = 114;                // "gxinit error=N Halting!" and the like
inline constexpr int kExitMemoryFailure = 115;          // "Memory failure on host computer: ..."
inline constexpr int kExitChainFailed = 116;            // "Failure to chain: s.exe 10 ..."
inline constexpr int kExitWindowPoolNotReserved = 117;  // the program error of the window memory

}  // namespace imgconv
