// Pictures, files and a recording user interface for the conversion tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "imgconv/conv/conversion_ui.h"

namespace imgconv::testing {

struct Rgb {
  uint8_t red, green, blue;
};

// A picture, row 0 at the top.
struct Picture {
  uint16_t width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Picture OneColour(uint16_t width, uint16_t height, Rgb colour);
Picture AllDifferent(uint16_t width, uint16_t height);
// Bands of one colour above, noise below: both long runs and runs of one.
Picture BandsAndNoise(uint16_t width, uint16_t height, uint32_t seed);

struct TgaOptions {
  int depth = 24;
  std::string imageId;
  bool topLeft = false;      // descriptor bit 5: rows stored top first
  uint8_t alpha = 0x40;      // fourth byte at 32 bits, which a 6RN never takes
  bool rightToLeft = false;  // descriptor bit 4: pixels stored right to left
};
// Rows bottom first (or top first with topLeft), pixels left to right (or
// right to left).
std::vector<uint8_t> MakeTga(const Picture& p, const TgaOptions& options = {});
// The 6RN of p: line 0 is the picture's top row (the last row of a
// bottom-left TGA).
std::vector<uint8_t> Expected6rn(const Picture& p, bool encoded);

std::string TempDir();  // fresh per test
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Sets the extended memory size and starts a fresh driver.
void UseXms(const char* kb);

// Records what a converter shows; keys come from a queue, handed out one
// per poll after `pollsBeforeKeys` polls; `onPoll` runs on every poll.
class RecordingUi : public ConversionUi {
 public:
  struct BoxShown {
    Box kind;
    std::string title, line1, line2;
  };
  void ShowStatus(int16_t column, std::string_view text, bool clearFirst) override;
  void ShowBox(Box kind, std::string_view title, std::string_view line1,
               std::string_view line2) override;
  bool PollKey(uint8_t& key) override;
  void DeleteStoppedOutput(std::string_view outputPath) override;

  std::vector<std::string> statuses;
  std::vector<BoxShown> boxes;
  std::vector<std::string> deleted;
  std::deque<uint8_t> keys;
  int pollsBeforeKeys = 0;
  int polls = 0;
  std::function<void()> onPoll;
};

}  // namespace imgconv::testing
