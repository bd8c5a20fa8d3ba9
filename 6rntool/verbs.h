// The verbs of 6rntool, one file each; every one returns the run's exit
// status (command_line.h).
#pragma once

#include "6rntool/command_line.h"

namespace sixrntool {

int Encode(const Command& c);  // a TGA, PNG or JPEG into a 6RN (encode.cpp)
int Decode(const Command& c);  // a 6RN into a TGA (decode.cpp)
int Png(const Command& c);     // a 6RN into a PNG (png.cpp)
int Info(const Command& c);    // what 6RN files hold, a line each (info.cpp)

}  // namespace sixrntool
