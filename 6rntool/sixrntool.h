// 6rntool: imgconv's conversions and a look at 6RN files, for scripts and
// for today's image viewers. No keyboard, no screen.
#pragma once

#include <string>
#include <vector>

namespace sixrntool {

// The whole program: the arguments after its name in, the exit status out.
int Main(const std::vector<std::string>& arguments);

}  // namespace sixrntool
