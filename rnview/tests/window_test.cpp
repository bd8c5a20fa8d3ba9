// rnview in a real window: an X server of its own (Xvfb), the monitor
// process that owns the window, and ImageMagick grabbing what is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tests/run_program.h"
#include "common/tests/xvfb_display.h"
#include "pc/gx/tests/png_reader.h"
#include "rnview/tests/six_rn_files.h"

namespace rnview {
namespace {

using namespace korv::testing;

using Rgb = std::array<uint8_t, 3>;

// Four quadrants of four colours, so a grab shows position and scale.
std::vector<uint8_t> Quadrants(Rgb topLeft, Rgb topRight, Rgb bottomLeft, Rgb bottomRight) {
  std::vector<RunRecord> runs;
  for (int y = 0; y < 480; ++y) {
    Rgb left = y < 240 ? topLeft : bottomLeft, right = y < 240 ? topRight : bottomRight;
    runs.push_back({left[0], left[1], left[2], 320});
    runs.push_back({right[0], right[1], right[2], 320});
  }
  return EncodedFile(480, 640, runs);
}

class RnviewWindow : public XvfbDisplay {
 protected:
  ProgramRun Show(const std::string& name, const std::vector<uint8_t>& picture) {
    WriteFile((folder_ / name).string(), picture);
    std::vector<std::string> environment = WindowEnvironment();
    environment.insert(environment.end(), {"-CLRORD", "-USEVESA"});
    return RunProgram("rnview", {name, "i"}, environment, folder_);
  }

  // Grabs until the top left pixel shows `first` and the bottom right one
  // `last`: rnview draws its picture from the top down.
  pc::gx::Png Grab(const std::string& window, Rgb first, Rgb last) {
    return XvfbDisplay::Grab(window, [&](const pc::gx::Png& png) {
      return png.At(0, 0) == first && png.At(png.width - 1, png.height - 1) == last;
    });
  }
};

TEST_F(RnviewWindow, WindowShowsThePictureScaledAndTheNextProgramTakesItOver) {
  const Rgb red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255}, white = {255, 255, 255};
  ProgramRun run = Show("ONE.6RN", Quadrants(red, green, blue, white));
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  std::vector<std::string> windows = Windows();
  ASSERT_EQ(windows.size(), 1u) << "the window stays up after the program ended\n"
                                << run.output << run.errors << ServerState();

  pc::gx::Png png = Grab(windows[0], red, white);
  // 640x480 at the largest whole scale that fits 1280x1024: twice.
  ASSERT_EQ(png.width, 1280);
  ASSERT_EQ(png.height, 960);
  EXPECT_EQ(png.At(0, 0), red);
  EXPECT_EQ(png.At(639, 479), red);  // picture pixel (319, 239)
  EXPECT_EQ(png.At(640, 0), green);
  EXPECT_EQ(png.At(0, 480), blue);
  EXPECT_EQ(png.At(1279, 959), white);

  run = Show("TWO.6RN", Quadrants(white, blue, green, red));
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  windows = Windows();
  ASSERT_EQ(windows.size(), 1u) << "the second program uses the same window\n"
                                << run.output << run.errors << ServerState();
  png = Grab(windows[0], white, red);
  EXPECT_EQ(png.At(0, 0), white);
  EXPECT_EQ(png.At(1279, 0), blue);
  EXPECT_EQ(png.At(1279, 959), red);
}

}  // namespace
}  // namespace rnview
