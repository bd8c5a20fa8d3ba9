// Pictures, files and runs of the built 6rntool for its tests.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codec/tests/test_pictures.h"
#include "imgconv/conv/conversion_ui.h"

namespace sixrntool::testing {

// The codec's test pictures and files: pictures, the TGA forms of today's
// tools, 6RN files of runs.
using korv::codec::testing::Bytes;
using korv::codec::testing::ColourRun;
using korv::codec::testing::EveryTgaKind;
using korv::codec::testing::Levels;
using korv::codec::testing::MakeSixRn;
using korv::codec::testing::Palette;
using korv::codec::testing::Picture;
using korv::codec::testing::ReadFile;
using korv::codec::testing::Records;
using korv::codec::testing::Rgb;
using korv::codec::testing::TgaForm;
using korv::codec::testing::TgaKind;
using korv::codec::testing::WriteFile;
using korv::codec::testing::WriteTga;

// Bands of one colour above, noise below: long runs and runs of one.
Picture BandsAndNoise(uint32_t width, uint32_t height, uint32_t seed);

// An uncompressed TGA with bottom-left origin, rows bottom first; at 32 bits
// every fourth byte is `alpha`.
Bytes MakeTga(const Picture& p, int depth, uint8_t alpha = 0x40);
// The pixels of such a TGA (24 or 32 bits) as a picture.
Picture TgaPicture(const Bytes& tga);

Picture ReadPng(const std::string& path);

std::string TempDir();  // fresh, removed by RemoveDir
void RemoveDir(const std::string& dir);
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
