// The command line of 6rntool: one command, its files and its options.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "6rntool/png_jpeg/png_jpeg_module.h"

namespace sixrntool {

inline constexpr int kSuccess = 0;
inline constexpr int kRefused = 1;     // a file was refused, or could not be read or written
inline constexpr int kUsageError = 2;  // the arguments make no command

enum class Action { kHelp, kEncode, kDecode, kInfo, kPng };

struct Command {
  Action action = Action::kHelp;
  std::vector<std::string> files;
  bool plain = false;   // encode: plain instead of encoded 6RN
  bool bits24 = false;  // decode: 24-bit instead of 32-bit TGA
  uint32_t size = 0;    // png: the longest side at most this many pixels; 0 keeps the size
  int level = kDefaultPngLevel;  // png: zlib's level, 0 to 9
};

// The command forms, shown on a usage error; --help adds the details.
extern const std::string_view kSynopsis;
extern const std::string_view kHelpDetails;

// Parses the arguments after the program name. False with `problem` set
// when they make no command.
bool ParseCommandLine(const std::vector<std::string>& arguments, Command& command,
                      std::string& problem);

}  // namespace sixrntool
