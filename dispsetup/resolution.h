// What dispsetup checks of the display configuration before it touches the
// board: the pointing device (ZEL) and the resolution (DISPLAYCFG, keys DH
// and DV).
#pragma once

#include <cstdint>
#include <string_view>

namespace dispsetup {

// Whether the pointing device is the mouse: ZEL holds "MOUSE" in any case.
bool PointingDeviceIsMouse();

// Stops the program when DISPLAYCFG is empty (kExitDisplayCfgNotSet) or
// names no known resolution (kExitUnknownResolution), each with its message.
void CheckResolution();

// The number after the first `key` in `text` (case matters): from the key's
// second character on, characters are skipped up to a '-' or a digit, and
// that character with the digits after it is read as a decimal 16-bit
// number. `failed` when the key is not there, the text ends first, or the
// number does not read (a lone '-', a value beyond 16 bits).
int16_t FindKeyNumber(std::string_view key, std::string_view text, bool& failed);

// 720 x 578, 740 x 578, 720 x 486, 756 x 486 and 512 x 482.
bool KnownResolution(int16_t horizontal, int16_t vertical);

}  // namespace dispsetup
