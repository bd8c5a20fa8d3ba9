// rnview FILE [i]: shows an encoded 6RN file on the 640x480 true-colour
// screen (display 56), line by line, and ends with the picture on view.
// The screen is switched to graphics only with no parameters (which then
// ends at once) or with "i" as the second; otherwise the picture is drawn
// onto whatever display state the viewer finds. CLRORD (1..6) chooses the
// order of the colour bytes in the screen pixel, USEVESA=YES the kit's VESA
// driver.
#pragma once

#include <string>
#include <vector>

namespace rnview {

// Exit statuses. The viewer's own stop has a status of its own; the
// run-time stops end with theirs (the DOS error number of an input/output
// error, 203 for no memory), and the stand-in PC adds its own (3, 85 to 88).
inline constexpr int kExitShown = 0;      // also --help and the bare switch to graphics
inline constexpr int kExitKitHalt = 114;  // "gxinit-3 Halting!" and the like, as imgconv's

// The viewer, with its parameters (without the program name). Returns the
// exit code; stops (I/O errors, no memory) go through pc::dos::Terminate.
int Main(const std::vector<std::string>& parameters);

}  // namespace rnview
