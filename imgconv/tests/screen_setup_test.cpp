// The form screen and the way back to text, the tablet port, the mouse
// check at start-up, and the two kit-error stops.
#include "imgconv/shell/screen_setup.h"

#include <gtest/gtest.h>

#include "imgconv/exit_statuses.h"
#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/pointer.h"
#include "imgconv/shell/settings.h"
#include "imgconv/tests/shell_fixture.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace imgconv::testing {
namespace {

using Call = pc::input::MouseCall;

// The calls the mouse driver gets when a screen is set up. Functions 7 and 8 set the pointer's
// horizontal and vertical limits, here 0 to 1000, the range that ScalePointer turns into pixels.
// The tests compare the whole list, so an added, dropped or reordered call fails them.
const std::vector<Call> kMouseSetUp = {
    {0x0F, 15, 15}, {7, 0, 1000}, {8, 0, 1000}, {0x13, 10, 0}, {0x0B, 0, 0}};

class ScreenSetUpTest : public ShellTest {};

TEST_F(ScreenSetUpTest, FormScreenAndTextScreenLeaveTheKitReadyAndTheMouseReprogrammed) {
  for (int16_t type : {1, 0}) {
    // Reset empties the record of mouse calls, so that it holds what this one SetUpScreen does.
    // The colour and the small clip rectangle set next are state that SetUpScreen has to undo.
    pc::input::Reset();
    pc::gx::SetColour(3);
    pc::gx::SetClipRectangle(10, 10, 20, 20);
    SetUpScreen(settings, type);
    int16_t display = 0, graphics = -1, maxX = 0, maxY = 0;
    uint32_t colour = 0;
    pc::gx::GetDisplay(display);
    pc::gx::GetGraphicsMode(graphics);
    pc::gx::GetMaxXY(maxX, maxY);
    pc::gx::GetColour(colour);
    EXPECT_EQ(display, pc::gx::kVga640x480x16) << "type " << type;
    // Type 1 is graphics and type 0 is text, so the mode reported by the kit equals the type,
    // while the display is the same for both.
    EXPECT_EQ(graphics, type) << "type " << type;
    EXPECT_EQ(maxX, 639);
    EXPECT_EQ(maxY, 479);
    EXPECT_EQ(colour, 15u) << "type " << type;
    EXPECT_EQ(pc::input::MouseCalls(), kMouseSetUp) << "type " << type;
  }
  // Clipping covers the whole screen again: the far corner takes a pixel.
  SetUpScreen(settings, 1);
  pc::gx::DrawPixel(639, 479, 9);
  EXPECT_EQ(Pixel(639, 479), 9u);
}

// Types 2 to 5 each choose another display of the kit and, like type 1, end in graphics mode.
TEST_F(ScreenSetUpTest, OtherTypesSelectTheirDisplays) {
  const struct { int16_t type, display; } cases[] = {{2, 8}, {3, 37}, {4, 5}, {5, 40}};
  for (auto c : cases) {
    SetUpScreen(settings, c.type);
    int16_t display = 0, graphics = 0;
    pc::gx::GetDisplay(display);
    pc::gx::GetGraphicsMode(graphics);
    EXPECT_EQ(display, c.display) << "type " << c.type;
    EXPECT_EQ(graphics, 1) << "type " << c.type;
  }
}

TEST_F(ScreenSetUpTest, TextScreenSwitchesGraphicsOffAndReprogramsTheMouse) {
  pc::input::Reset();
  TextScreen(settings);
  int16_t graphics = -1;
  pc::gx::GetGraphicsMode(graphics);
  EXPECT_EQ(graphics, 0);
  EXPECT_EQ(pc::input::MouseCalls(), kMouseSetUp);
}

// The setting counts ports from 1 and the serial call from 0: port 1 initialises 0 and port 2
// initialises 1, with the same parameter byte. Ports 3 and 4 are passed over without a call.
TEST_F(ScreenSetUpTest, OnlyTabletPortsOneAndTwoAreSetUp) {
  const struct {
    uint8_t port;
    std::vector<std::pair<uint16_t, uint8_t>> calls;
  } cases[] = {{1, {{0, 0xEB}}}, {2, {{1, 0xEB}}}, {3, {}}, {4, {}}};
  for (const auto& c : cases) {
    pc::input::Reset();
    settings.tabletPort = c.port;
    InitTabletPort(settings);
    EXPECT_EQ(pc::input::SerialInitCalls(), c.calls) << "port " << int(c.port);
  }
}

TEST_F(ScreenSetUpTest, MouseCheckHaltsWithoutADriverAndSetsTheMouseUpWithOne) {
  pc::input::Reset();
  std::string console;
  EXPECT_EQ(Run([&] { CheckMouseDriver(settings); }, console), kNotEnded);
  // Driver function 0 resets the mouse and tells whether a driver is there, so it has to come
  // before the set-up calls.
  EXPECT_EQ(pc::input::MouseCalls().front(), (Call{0, 0, 0}));
  EXPECT_EQ(std::vector<Call>(pc::input::MouseCalls().begin() + 1, pc::input::MouseCalls().end()),
            kMouseSetUp);

  setenv("PC_MOUSE", "none", 1);
  EXPECT_EQ(Run([&] { CheckMouseDriver(settings); }, console), kExitNoMouseDriver);
  EXPECT_NE(console.find("Mouse driver not loaded or mouse not connected, system halted\n"),
            std::string::npos)
      << console;

  // A tablet user is not asked for a mouse.
  settings.pointingDevice = kPointingTablet;
  // PC_MOUSE still says none here, so the return is due to the pointing device setting alone.
  EXPECT_EQ(Run([&] { CheckMouseDriver(settings); }, console), kNotEnded);
}

TEST_F(ScreenSetUpTest, GxHaltWritesItsLineLeavesTheScreenAndEndsAfterAKey) {
  Script("type x\n");
  std::string console;
  EXPECT_EQ(Run([&] { GxHalt(settings, "gxinit", -43); }, console), kExitKitHalt);
  EXPECT_EQ(console, "gxinit error=-43 Halting!\n");
  EXPECT_EQ(settings.lastKey, 'x');
  int16_t graphics = 0;
  pc::gx::GetGraphicsMode(graphics);
  // GxHalt stays in graphics mode, where GxCheck switches to text before it reports.
  EXPECT_EQ(graphics, 1);
  // The script's one key is used up, so a wait would end the run with the script status; an error
  // of 0 returns without one.
  EXPECT_EQ(Run([&] { GxHalt(settings, "gxinit", 0); }), kNotEnded);
}

TEST_F(ScreenSetUpTest, GxCheckGoesBackToTextThenReportsAndEnds) {
  Script("type x\n");
  std::string console;
  EXPECT_EQ(Run([&] { GxCheck(settings, -9); }, console), kExitKitError);
  EXPECT_EQ(console, "Error -9 has occurred in a gx procedure\n");
  int16_t graphics = -1;
  pc::gx::GetGraphicsMode(graphics);
  EXPECT_EQ(graphics, 0);
  EXPECT_EQ(Run([&] { GxCheck(settings, 0); }), kNotEnded);
}

TEST_F(ScreenSetUpTest, GxCheckReportsTheFirstFailureWhenGoingBackToTextFailsToo) {
  // With the kit gone every call on the way back to text fails as well.
  pc::gx::Reset();
  Script("type x\n");
  std::string console;
  EXPECT_EQ(Run([&] { GxCheck(settings, -9); }, console), kExitKitError);
  // The whole output is compared: had a failing call on the way back to text been reported too, a
  // second line would stand beside the one for -9.
  EXPECT_EQ(console, "Error -9 has occurred in a gx procedure\n");
  // The stop is over: the next failure is reported on its own.
  Script("type y\n");
  EXPECT_EQ(Run([&] { GxCheck(settings, -6); }, console), kExitKitError);
  EXPECT_EQ(console, "Error -6 has occurred in a gx procedure\n");
}

// A stop waits for a key before it ends the program. When the script has none left, the run ends
// there with the script's own status in place of kExitKitError, so a test with too few keys fails
// and does not hang.
TEST_F(ScreenSetUpTest, AStopWithNoKeyToComeEndsWithTheScriptStatus) {
  Script("");
  std::string console;
  EXPECT_EQ(Run([&] { GxCheck(settings, -9); }, console), pc::input::kScriptExhaustedStatus);
}

}  // namespace
}  // namespace imgconv::testing
