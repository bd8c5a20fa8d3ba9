#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>

#include "pc/input/input.h"

namespace {

using namespace pc::input;

class MouseDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    Reset();
    std::string error;
    LoadScript("", error);  // no terminal: the test's standard input stays untouched
  }
  void TearDown() override {
    unsetenv("PC_MOUSE");
    Reset();
  }
  // The suite's reading of the pointer: x from 0 to 639, the screen row from
  // y = 479 - my / R x 479, both rounded to the nearest integer.
  static void SuitePixel(const MouseState& state, int range, int& x, int& row) {
    x = static_cast<int>(std::lround(state.x / static_cast<double>(range) * 639));
    int y = 479 - static_cast<int>(std::lround(state.y / static_cast<double>(range) * 479));
    row = 479 - y;
  }
};

TEST_F(MouseDriverTest, EveryPixelLandsWhereTheScriptPutsIt) {
  for (int range : {639, 1000, 1023, 4096, 32767}) {
    uint16_t buttons;
    MouseReset(buttons);
    MouseSetHorizontalRange(0, static_cast<int16_t>(range));
    MouseSetVerticalRange(0, static_cast<int16_t>(range));
    int misses = 0;
    for (int pixel = 0; pixel < 640; ++pixel) {
      int row = pixel * 479 / 639;
      PostPointer(pixel, row);
      int x, gotRow;
      SuitePixel(MouseGetState(), range, x, gotRow);
      misses += x != pixel || gotRow != row;
    }
    for (int row = 0; row < 480; ++row) {
      PostPointer(row, row);
      int x, gotRow;
      SuitePixel(MouseGetState(), range, x, gotRow);
      misses += gotRow != row;
    }
    EXPECT_EQ(misses, 0) << "R = " << range;
  }
}

TEST_F(MouseDriverTest, ScriptedClickLandsOnItsPixelWithRangeOneThousand) {
  Reset();
  std::string error;
  ASSERT_TRUE(LoadScript("click left 64 96\n", error));
  uint16_t buttons;
  MouseReset(buttons);
  MouseSetHorizontalRange(0, 1000);
  MouseSetVerticalRange(0, 1000);
  MouseState moved = MouseGetState();  // the pointer arrives, then the button goes down
  EXPECT_EQ(moved.buttons, 0);
  MouseState state = MouseGetState();
  EXPECT_EQ(state.buttons, kLeft);
  EXPECT_EQ(state.x, moved.x);
  int x, row;
  SuitePixel(state, 1000, x, row);
  EXPECT_EQ(x, 64);
  EXPECT_EQ(row, 96);  // the suite's y = 383
}

TEST_F(MouseDriverTest, SmallRangeGivesTheNearestReachablePixel) {
  MouseSetHorizontalRange(0, 100);
  MouseSetVerticalRange(100, 0);  // given backwards: the driver orders them
  PostPointer(639, 479);
  MouseState state = MouseGetState();
  EXPECT_EQ(state.x, 100);
  EXPECT_EQ(state.y, 100);
  PostPointer(320, 0);
  state = MouseGetState();
  EXPECT_EQ(state.x, 50);
  EXPECT_EQ(state.y, 0);
}

TEST_F(MouseDriverTest, ResetReportsTheDriverOrItsAbsence) {
  uint16_t buttons = 99;
  EXPECT_EQ(MouseReset(buttons), 0xFFFF);
  EXPECT_EQ(buttons, 3);
  setenv("PC_MOUSE", "none", 1);
  EXPECT_EQ(MouseReset(buttons), 0);
  EXPECT_EQ(buttons, 0);
  PostButtons(kLeft);
  EXPECT_EQ(MouseGetState().buttons, 0);  // no driver, no state
}

TEST_F(MouseDriverTest, AQuickClickFromTheWindowIsSeenPressedBeforeReleased) {
  // The window hands over a press and a release in the same moment.
  std::vector<uint16_t> pending = {kLeft, 0};
  SetEventPump([&] {
    if (!pending.empty()) {
      PostButtons(pending.front());
      pending.erase(pending.begin());
    }
  });
  EXPECT_FALSE(KeyPressed());  // the press arrives
  EXPECT_FALSE(KeyPressed());  // the release waits
  EXPECT_EQ(MouseGetState().buttons, kLeft);
  EXPECT_EQ(MouseGetState().buttons, 0);
  // A program that never looks at the mouse does not hold the window up.
  pending = {kRight, 0, kLeft};
  for (int poll = 0; poll < 70; ++poll) KeyPressed();
  EXPECT_EQ(pending.size(), 1u);
  SetEventPump(nullptr);
}

TEST_F(MouseDriverTest, RecordsTheSetUpCallsInOrder) {
  int16_t dx, dy;
  MouseSetMickeyRatio(15, 15);
  MouseSetHorizontalRange(0, 1000);
  MouseSetVerticalRange(0, 1000);
  MouseSetDoubleSpeedThreshold(10);
  MouseReadMotionCounters(dx, dy);
  EXPECT_EQ(MouseCalls(),
            (std::vector<MouseCall>{
                {0x0F, 15, 15}, {7, 0, 1000}, {8, 0, 1000}, {0x13, 10, 0}, {0x0B, 0, 0}}));
  Reset();
  EXPECT_TRUE(MouseCalls().empty());
}

TEST_F(MouseDriverTest, MotionCountersClearOnRead) {
  MouseSetMickeyRatio(16, 16);  // 2 mickeys a driver unit
  PostPointer(0, 0);
  int16_t dx, dy;
  MouseReadMotionCounters(dx, dy);
  PostPointer(10, 20);
  MouseReadMotionCounters(dx, dy);
  EXPECT_EQ(dx, 20);
  EXPECT_EQ(dy, 40);
  MouseReadMotionCounters(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST(SerialTest, RecordsInitialisationsOfExistingPorts) {
  Reset();
  EXPECT_EQ(SerialInit(0, 0xEB), 0x6000);
  EXPECT_EQ(SerialInit(1, 0xEB), 0x6000);
  EXPECT_EQ(SerialInit(7, 0xEB) & 0x8000, 0x8000);  // no such port: time-out
  EXPECT_EQ(SerialInitCalls(),
            (std::vector<std::pair<uint16_t, uint8_t>>{{0, 0xEB}, {1, 0xEB}, {7, 0xEB}}));
  Reset();
  EXPECT_TRUE(SerialInitCalls().empty());
}

}  // namespace
