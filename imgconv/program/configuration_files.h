// The product's configuration files as imgconv reads them: USRFL.ZEL (the
// image and program directories), lastfl (the last files used) and
// DEFAULTS.ZEL (the pointer range).
#pragma once

#include "imgconv/shell/settings.h"

namespace imgconv {

// start directory + "\usrfl.zel": line 3 from column 14 is the image
// directory, line 4 from column 11 the program directory. A missing file
// ends the program on the text screen with exit code 0.
void ReadUserFile(Settings& settings);

// image path + "lastfl", up to nine lines into the last-files list.
void ReadLastFiles(Settings& settings);

// start directory + "\defaults.zel", its first 303-byte record: the pointer
// range is the word at offset 184. A missing or short file is the run-time
// input/output error stop.
void ReadDefaultsFile(Settings& settings);

}  // namespace imgconv
