// The program runner's reports on imgconv's graphics screen.
#include "imgconv/shell/runner_notices.h"

#include <gtest/gtest.h>

#include "common/program_runner.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/shell/settings.h"
#include "imgconv/tests/shell_fixture.h"

namespace imgconv::testing {
namespace {

class RunnerNoticesTest : public ShellTest {};

// The row is y / 10 + 2, so 45 gives 4 + 2 = 6 and 479 gives 47 + 2 = 49. From 480 on the position
// is below the screen and the row is 0.
TEST_F(RunnerNoticesTest, NoticesStartTwoRowsBelowTheKitsPositionOrAtTheTop) {
  const struct {
    int16_t y;
    int16_t row;
  } cases[] = {{0, 2}, {45, 6}, {479, 49}, {480, 0}, {900, 0}};
  ScreenRunnerDisplay display(settings);
  for (auto c : cases) {
    pc::gx::MoveTo(10, c.y);
    EXPECT_EQ(display.NoticeRow(), c.row) << c.y;
  }
}

TEST_F(RunnerNoticesTest, AFailedCommandIsReportedOnTheGraphicsScreen) {
  PaintPattern();
  pc::gx::MoveTo(0, 95);  // notices from row 11, pixel 100
  Script("snap report\ntype k\n");
  std::string console;
  ASSERT_EQ(Run([] { korv::RunCommand("NOPE.EXE x"); }, console), kNotEnded);
  // The text goes to the graphics screen, so standard output holds just the bell.
  EXPECT_EQ(console, "\a");
  EXPECT_EQ(settings.lastKey, 'k');
  const std::string report = "NOPE.EXE x execdoserror = 2";
  const auto first = Pixels("report", {0, 100, 8 * 19 - 1, 107});
  // Lines are 10 pixels apart and characters 8 wide; this one starts two cells in, at pixel 16.
  const auto second = Pixels("report", {16, 110, 16 + 8 * int(report.size()) - 1, 117});
  EXPECT_EQ(first, KitText(0, 100, "Failure to Execdos:", 15, 0));
  EXPECT_EQ(second, KitText(16, 110, report, 15, 0));
}

TEST_F(RunnerNoticesTest, AFailedChainGoesBackToTextForItsReport) {
  Script("type k\n");
  std::string console;
  // kNotEnded means that ChainOrReport returned after the key and did not end the program with the
  // status given to it.
  ASSERT_EQ(Run([] { korv::ChainOrReport("NOSUCH.EXE", "10", kExitChainFailed); }, console),
            kNotEnded);
  EXPECT_EQ(console, "Failure to chain: NOSUCH.EXE 10  doserror = 2\n");
  int16_t graphics = -1;
  pc::gx::GetGraphicsMode(graphics);
  EXPECT_EQ(graphics, 0);
  EXPECT_EQ(settings.lastKey, 'k');
}

}  // namespace
}  // namespace imgconv::testing
