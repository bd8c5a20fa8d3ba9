// ttf2kq font [output [-s]]: converts the outlines of 95 printable
// characters of a TrueType font into a KQ font file.
#pragma once

#include <string>
#include <vector>

namespace ttf2kq {

// Runs the program on the words after its name and returns the exit code
// (error exits end through pc::dos::Terminate with theirs).
int Ttf2kqMain(const std::vector<std::string>& words);

}  // namespace ttf2kq
