// Whether an input file is there, with the "FILE NOT FOUND" box for the
// user when it is not.
#pragma once

#include <string_view>

#include "imgconv/shell/settings.h"

namespace imgconv {

// Only ordinary and read-only files count: hidden and system files and
// directories do not. `name` is cut to 128 characters. With showBox a
// missing file is shown at the message-box position.
bool FileExists(Settings& settings, std::string_view name, bool showBox);

// Whether two DOS paths name one existing file (one device and inode): by a
// hard link, a symbolic link, or the case-blind look-up of a name.
bool SameFile(std::string_view first, std::string_view second);

}  // namespace imgconv
