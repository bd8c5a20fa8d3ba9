/*
 * Turns the arguments after the program name into a Command, and holds the usage and help texts.
 * The first argument is looked up in a table of verbs, whose row then steers the rest: the flag it
 * accepts, how many files it needs and the wording when their number is wrong. The remaining
 * arguments are read once from left to right, so the first bad option decides the problem text.
 * The files are counted last, when they have been told apart from the options.
 */
#include "6rntool/command_line.h"

#include <array>
#include <cstdint>

namespace sixrntool {

const std::string_view kSynopsis =
    "Usage: 6rntool encode IN.tga|IN.png|IN.jpg OUT.6rn [--plain]\n"
    "       6rntool decode IN.6rn OUT.tga [--24]\n"
    "       6rntool info FILE.6rn...\n"
    "       6rntool png IN.6rn OUT.png [--size N] [--level 0..9]\n"
    "       6rntool --help\n";

const std::string_view kHelpDetails =
    "\n"
    "  encode  a TGA (uncompressed or run-length; true-colour, colour-mapped or grey;\n"
    "          15 to 32 bits; either origin), a PNG (any colour type; alpha is\n"
    "          dropped) or a JPEG (baseline or progressive; colour, grey or CMYK;\n"
    "          turned upright by its EXIF orientation) into an encoded 6RN (run\n"
    "          records), or with --plain into a plain one (4 bytes a pixel);\n"
    "          line 0 is the picture's top row\n"
    "  decode  a plain or encoded 6RN into a 32-bit TGA (alpha from the 6RN),\n"
    "          or with --24 into a 24-bit one\n"
    "  info    one line a file: width, height, layout and data length; for an\n"
    "          encoded file the record count and whether every line's counts add\n"
    "          up to the width (lines are counted from 0 at the top), and what is\n"
    "          odd: data in front of the first line, runs of count 0\n"
    "  png     the picture as an 8-bit RGB PNG, top line first; with --size N\n"
    "          made smaller (each pixel the average of the area it covers) until\n"
    "          its longer side is at most N pixels, for thumbnails; --level is\n"
    "          deflate's, 1 fastest to 9 smallest (6, the default: about 7 %\n"
    "          smaller than 1, at half its speed); the picture is\n"
    "          compressed on every core\n"
    "\n"
    "A file named - is standard input or output. Standard input from a pipe is\n"
    "first copied to an unnamed file in TMPDIR (or /tmp), since TGA and 6RN files\n"
    "are read from their end; a stream whose first bytes are no picture the verb\n"
    "reads is refused at once, and so is a device. A file the shell opened is read\n"
    "from where it stands. Standard output is written into as it is, never\n"
    "replaced.\n"
    "\n"
    "decode and png find the lines as imgconv does, from the end of the data, and\n"
    "convert every file imgconv converts; what is odd is named in a warning.\n"
    "\n"
    "File names are host paths, taken exactly as given: no drive letters, no names\n"
    "found without regard to case. An output that is the input by another name is\n"
    "refused.\n"
    "\n"
    "An output is written aside and moved into place when it is complete: a refused\n"
    "file leaves no output and never replaces an older file, and a killed run leaves\n"
    "nothing behind. A device or FIFO named as output is written into directly.\n"
    "The image store uses PC_XMS_KB KB of extended memory. Progress is shown on\n"
    "standard error when it is a terminal.\n"
    "\n"
    "Exit status: 0 done, 1 a file was refused or could not be read or written\n"
    "(the file and the cause named on standard error), 2 wrong arguments.\n";

namespace {

// One row for each command word. A flag without a value is matched through `option`; the png
// options, which take one, have branches of their own in ParseCommandLine.
struct Verb {
  std::string_view name;
  Action action;
  std::string_view option;  // the one option the command takes, or ""
  // Both bounds are allowed counts; SIZE_MAX leaves info without an upper limit.
  size_t fewestFiles, mostFiles;
  std::string_view files;  // for the problem text
};

constexpr std::array<Verb, 4> kVerbs = {{
    {"encode", Action::kEncode, "--plain", 2, 2, "IN.tga|IN.png|IN.jpg OUT.6rn"},
    {"decode", Action::kDecode, "--24", 2, 2, "IN.6rn OUT.tga"},
    {"info", Action::kInfo, "", 1, SIZE_MAX, "FILE.6rn..."},
    {"png", Action::kPng, "--size", 2, 2, "IN.6rn OUT.png"},
}};

bool IsHelp(std::string_view a) {
  return a == "--help" || a == "-h";
}

// A number of pixels from 1 to 65535, in decimal digits only.
bool ParsePixels(const std::string& text, uint32_t& pixels) {
  // Five digits make at most 99999, so n cannot overflow; the exact limit is checked after the
  // loop. Leading zeros count towards the five: "00640" gives 640, "000640" is refused.
  if (text.empty() || text.size() > 5) return false;
  uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + uint32_t(c - '0');
  }
  if (n == 0 || n > 65535) return false;
  pixels = n;
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, Command& command,
                      std::string& problem) {
  // A reused Command loses its old files and options here. The default action is kHelp, so the
  // help returns have nothing to set.
  command = Command{};
  if (arguments.empty()) {
    problem = "no command given";
    return false;
  }
  if (IsHelp(arguments[0])) return true;
  const Verb* verb = nullptr;
  for (const Verb& v : kVerbs) {
    if (v.name == arguments[0]) verb = &v;
  }
  if (verb == nullptr) {
    problem = "unknown command '" + arguments[0] + "'";
    return false;
  }
  command.action = verb->action;
  bool optionsEnded = false;  // after "--" every argument is a file
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // A lone "-" is shorter than 2 and so counts as a file, as does an empty argument. After "--",
    // even "--help" is a file name.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      command.files.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (IsHelp(a)) {
      // Drops the files and options gathered so far. What follows the help word is not looked at,
      // but a bad option before it has already been refused.
      command = Command{};
      return true;
    } else if (command.action == Action::kPng && a == "--size") {
      // The bounds test comes first, so a trailing --size reads nothing past the arguments. The
      // next argument is the value whatever it looks like: in "--size --help" the help word is
      // refused as a number.
      if (i + 1 == arguments.size() || !ParsePixels(arguments[i + 1], command.size)) {
        problem = "--size takes a number of pixels from 1 to 65535";
        return false;
      }
      ++i;
    } else if (command.action == Action::kPng && a == "--level") {
      // A missing value becomes an empty string, which the length test below refuses.
      const std::string& level = i + 1 < arguments.size() ? arguments[i + 1] : "";
      if (level.size() != 1 || level[0] < '0' || level[0] > '9') {
        problem = "--level takes a number from 0 to 9";
        return false;
      }
      command.level = level[0] - '0';
      ++i;
    } else if (!verb->option.empty() && a == verb->option) {
      // Only encode's --plain and decode's --24 get here, since --size was taken above; the action
      // tells which flag was meant.
      command.plain = command.action == Action::kEncode;
      command.bits24 = command.action == Action::kDecode;
    } else {
      problem = "unknown option '" + a + "' for " + std::string(verb->name);
      return false;
    }
  }
  // With "encode a.tga" one file is fewer than the two needed, and the problem reads "encode takes
  // IN.tga|IN.png|IN.jpg OUT.6rn".
  if (command.files.size() < verb->fewestFiles || command.files.size() > verb->mostFiles) {
    problem = std::string(verb->name) + " takes " + std::string(verb->files);
    return false;
  }
  return true;
}

}  // namespace sixrntool
