// The pointer: driver positions scaled to the screen, buttons, the release
// wait, the tablet that is never read, and the XOR arrow.
#include "imgconv/shell/pointer.h"

#include <gtest/gtest.h>

#include "imgconv/shell/settings.h"
#include "imgconv/tests/shell_fixture.h"
#include "pc/input/input.h"

namespace imgconv::testing {
namespace {

class PointerTest : public ShellTest {};

TEST(ScalePointerTest, DriverUnitsBecomePixelsRoundedToTheNearest) {
  const struct {
    int16_t driverX, driverY;
    uint16_t range;
    int16_t x, y;
  } cases[] = {
      {100, 200, 1000, 64, 383},   // 63.9 and 479 - 95.8
      {0, 0, 1000, 0, 479},        // top left
      {1000, 1000, 1000, 639, 0},  // bottom right
      {1, 1, 2, 320, 239},         // halves go up: 319.5 and 239.5
      {500, 500, 639, 500, 104},   // 639 units: x 500 exactly, y 479 - 375 (from 374.8)
      {2000, -5, 1000, 639, 479},  // outside the range: held to its ends
      {7, 7, 0, 0, 479},           // no range: the driver can only say 0
  };
  const Settings settings;  // the 640x480 screen
  for (auto c : cases) {
    int16_t x = -1, y = -1;
    ScalePointer(settings, c.driverX, c.driverY, c.range, x, y);
    EXPECT_EQ(x, c.x) << c.driverX << "," << c.driverY << " of " << c.range;
    EXPECT_EQ(y, c.y) << c.driverX << "," << c.driverY << " of " << c.range;
  }
}

TEST_F(PointerTest, ReadPointerLandsOnTheScriptsPixelAndNamesTheButtons) {
  const struct {
    const char* button;
    int16_t buttons;
  } cases[] = {{"left", 1}, {"right", 2}, {"middle", 4}, {"both", 4}};
  for (auto c : cases) {
    pc::input::Reset();
    SetUpMouse(settings);
    Script(std::string("press ") + c.button + "\nmove 200 100\n");
    int16_t x = -1, y = -1, buttons = -1;
    ReadPointer(settings, x, y, buttons, false);
    EXPECT_EQ(buttons, c.buttons) << c.button;
    ReadPointer(settings, x, y, buttons, false);
    EXPECT_EQ(x, 200) << c.button;
    EXPECT_EQ(y, 479 - 100) << c.button;
  }
}

TEST_F(PointerTest, WaitReleaseHoldsUntilTheButtonsAreUp) {
  Script("move 30 40\npress left\nmove 300 400\nrelease left\n");
  int16_t x = 0, y = 0, buttons = 0;
  ReadPointer(settings, x, y, buttons, false);  // takes the first move
  ReadPointer(settings, x, y, buttons, true);
  EXPECT_EQ(buttons, kLeftButton);
  EXPECT_EQ(x, 30);  // where it was pressed
  ReadPointer(settings, x, y, buttons, false);
  EXPECT_EQ(buttons, kNoButton);  // the release was taken inside the wait
  EXPECT_EQ(x, 300);

  // A second button joining in while held makes the press a middle one.
  Script("press left\npress both\nrelease both\n");
  ReadPointer(settings, x, y, buttons, true);
  EXPECT_EQ(buttons, kMiddleButton);
}

TEST_F(PointerTest, TabletLeavesPositionAndButtonsAsTheyWere) {
  settings.pointingDevice = kPointingTablet;
  pc::input::Reset();
  int16_t x = 11, y = 22, buttons = 33;
  ReadPointer(settings, x, y, buttons, true);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 22);
  EXPECT_EQ(buttons, 33);
  EXPECT_TRUE(pc::input::MouseCalls().empty());
}

TEST_F(PointerTest, DrawingThePointerTwiceRestoresTheScreenAndTheDrawingState) {
  PaintPattern();
  pc::gx::SetColour(5);
  const auto before = Screen();
  const struct { int16_t x, y; } places[] = {{100, 200}, {0, 479}, {639, 0}, {636, 3}};
  for (auto p : places) {
    DrawPointer(settings, p.x, p.y);
    const int row = 479 - p.y;
    // The tip is flipped with light grey: 7 XOR the pattern's value.
    if (row - 4 >= 0) {
      EXPECT_EQ(Pixel(p.x, row - 4), ((p.x + 3 * (row - 4)) % 16) ^ 7u) << p.x << "," << p.y;
    }
    DrawPointer(settings, p.x, p.y);
    EXPECT_EQ(Screen(), before) << p.x << "," << p.y;
  }
  uint32_t colour = 0;
  int16_t mode = -1;
  pc::gx::GetColour(colour);
  pc::gx::GetWriteMode(mode);
  EXPECT_EQ(colour, 5u);
  EXPECT_EQ(mode, pc::gx::kReplace);
}

}  // namespace
}  // namespace imgconv::testing
