// Pictures, files and runs of the built 6rntool for its tests.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imgconv/conv/conversion_ui.h"

namespace sixrntool::testing {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;

// A picture, row 0 at the top.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<Rgb> pixels;
  bool operator==(const Picture&) const = default;
};

// Bands of one colour above, noise below: long runs and runs of one.
Picture BandsAndNoise(uint32_t width, uint32_t height, uint32_t seed);

// An uncompressed TGA with bottom-left origin, rows bottom first; at 32 bits
// every fourth byte is `alpha`.
Bytes MakeTga(const Picture& p, int depth, uint8_t alpha = 0x40);
// The pixels of such a TGA (24 or 32 bits) as a picture.
Picture TgaPicture(const Bytes& tga);

// A 6RN file: the writers' header, then `data`.
Bytes MakeSixRn(uint16_t width, uint16_t height, uint8_t layout, const Bytes& data = {});
// Encoded data of runs (red, green, blue, count), alpha 255.
struct ColourRun {
  uint8_t red, green, blue;
  uint16_t count;
};
Bytes Records(const std::vector<ColourRun>& runs);

Picture ReadPng(const std::string& path);

std::string TempDir();  // fresh, removed by RemoveDir
void RemoveDir(const std::string& dir);
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
std::vector<std::string> FolderNames(const std::string& dir);  // sorted, dot names included

// One run of the built 6rntool (or of `program`) in `dir`, standard input empty.
struct Outcome {
  int status = -1;
  std::string out, err;
};
Outcome RunTool(const std::string& dir, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {},
                const std::string& program = "");
// The same, with standard error on a terminal; `err` is what the terminal got.
Outcome RunToolOnTerminal(const std::string& dir, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment = {});

// Sets PC_XMS_KB for the converters run in this process and starts a fresh
// driver, until the test ends.
void UseXmsInProcess(const std::string& kb);

// Converters run in this process talk to this: it only keeps the boxes.
class QuietUi : public imgconv::ConversionUi {
 public:
  void ShowStatus(int16_t, std::string_view, bool) override {}
  void ShowBox(Box, std::string_view, std::string_view line1, std::string_view) override {
    boxes.emplace_back(line1);
  }
  bool PollKey(uint8_t&) override { return false; }
  void DeleteStoppedOutput(std::string_view) override {}
  std::vector<std::string> boxes;
};

}  // namespace sixrntool::testing
