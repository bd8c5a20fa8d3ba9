// The terminal's own mode, shared by the keyboard reader and the program's
// end (not part of the DOS layer's interface).
#pragma once

namespace pc::dos {

// Puts the terminal back as the program found it, if keys were read raw.
void RestoreTerminal();

}  // namespace pc::dos
