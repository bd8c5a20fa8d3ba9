// imgconv's form screen set up in process, headless, the way the program
// sets it up: kit, extended memory, pointer range 1000, the window pool.
// Scripts drive the keyboard and the mouse; a script's "snap NAME" keeps
// the screen as it was at that moment.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "imgconv/shell/runner_notices.h"
#include "imgconv/shell/settings.h"
#include "pc/gx/gx.h"

namespace imgconv::testing {

inline constexpr int kNotEnded = -1000;

struct Area {
  int x1, y1, x2, y2;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Script(std::string_view text);
  // Runs `body` as a program; kNotEnded when it returned.
  int Run(const std::function<void()>& body);
  // Run, with what the program wrote to standard output.
  int Run(const std::function<void()>& body, std::string& console);

  uint32_t Pixel(int x, int y);
  std::vector<uint32_t> Pixels(Area area);
  std::vector<uint32_t> Screen() { return Pixels({0, 0, 639, 479}); }
  // Pixels of a screen kept by "snap NAME".
  std::vector<uint32_t> Pixels(const std::string& snap, Area area);
  // What the kit itself draws for `text` at pixel (x, y), in `colour` on
  // `background` (8x8 cells, one per character).
  std::vector<uint32_t> KitText(int x, int y, std::string_view text, uint32_t colour,
                                uint32_t background);
  // Fills an area with one colour, straight through the kit.
  void Paint(Area area, uint32_t colour);
  // A picture that no routine would draw by itself: every pixel different
  // from its neighbours.
  void PaintPattern();

  // The run's settings as start-up leaves them for the screen, and the
  // program runner's notices drawn with them.
  Settings settings;
  ScreenRunnerDisplay runnerDisplay{settings};
  std::map<std::string, std::vector<uint32_t>> snaps;
  std::vector<uint8_t> kitBuffer = std::vector<uint8_t>(4096);
  std::vector<uint8_t> pool = std::vector<uint8_t>(32768);
};

}  // namespace imgconv::testing
