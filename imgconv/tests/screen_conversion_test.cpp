// Conversions run through imgconv's screen: keys from a script stop them,
// the stopped output is deleted through the command interpreter, refusals
// and bad input show their boxes, and a store failure ends on the text
// screen through imgconv's stop.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/byte_order.h"
#include "imgconv/conv/converters.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/program/screen_ui.h"
#include "imgconv/shell/conversion_stops.h"
#include "imgconv/shell/screen_setup.h"
#include "imgconv/shell/settings.h"
#include "imgconv/tests/shell_fixture.h"
#include "imgconv/tests/test_images.h"
#include "pc/input/input.h"

namespace imgconv::testing {
namespace {

// Runs conversions between TGA and 6RN files in a temporary folder that stands as drive D:. A test
// writes its input there, scripts the keys, and hands the conversion's result to
// StopOnConversionFailure inside Run, which tells a plain return (kNotEnded) from an exit status.
// The outcome is then read from the output file, from settings.lastKey and from screens the script
// kept with snap.
class ScreenConversionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    dir = TempDir();
    // Maps D: to the folder, so that D:\OUT.6RN for the converters is dir + "/OUT.6RN" for the
    // checks.
    setenv("PC_DRIVES", ("D=" + dir).c_str(), 1);
    settings.commandInterpreterPath =
        "command.com";  // not there: the runner's stand-in carries it out
  }
  void TearDown() override {
    unsetenv("PC_DRIVES");
    std::filesystem::remove_all(dir);
    ShellTest::TearDown();
  }
  int16_t GraphicsMode() {
    // Starts at -1, so that a call which stores nothing cannot pass for text mode, 0.
    int16_t graphics = -1;
    pc::gx::GetGraphicsMode(graphics);
    return graphics;
  }

  std::string dir;
  ScreenConversionUi ui{settings};
};

TEST_F(ScreenConversionTest, EnterStopsAConversionAndItsOutputIsDeletedAnyOtherKeyIsSwallowed) {
  const Picture picture = BandsAndNoise(30, 40, 3);
  WriteFile(dir + "/IN.TGA", MakeTga(picture));
  const struct {
    const char* script;
    bool outputKept;
  } cases[] = {{"after 5 polls\nkey Enter\n", false}, {"after 5 polls\ntype x\n", true}};
  for (auto c : cases) {
    // The script holds its key back until the keyboard has been polled five times, so the key
    // arrives while the conversion is under way.
    Script(c.script);
    ASSERT_EQ(Run([&] {
                StopOnConversionFailure(settings,
                                        ConvertTgaToEncoded6rn("D:\\IN.TGA", "D:\\OUT.6RN", ui));
              }),
              kNotEnded)
        << c.script;
    EXPECT_EQ(Exists(dir + "/OUT.6RN"), c.outputKept) << c.script;
    if (c.outputKept) {
      // A swallowed key must leave no trace in the output: it has to equal the full encoding byte
      // for byte.
      EXPECT_EQ(ReadFile(dir + "/OUT.6RN"), Expected6rn(picture, true));
    }
  }
}

TEST_F(ScreenConversionTest, WithChkexecTheDeletionIsAnnouncedOnTheGraphicsScreen) {
  setenv("CHKEXEC", "ON", 1);
  WriteFile(dir + "/IN.TGA", MakeTga(OneColour(8, 30, {1, 2, 3})));
  int16_t x = 0, y = 0;
  pc::gx::GetPosition(x, y);
  // The rule of NoticeRow, worked out from the position before the run. With y at 0 the row is 2,
  // and the notice's first line starts at pixel 10 * 2 - 10 = 10.
  const int row = y / 10 + 2;
  PaintPattern();  // the notice brings its own black background
  Script("after 5 polls\nkey Enter\nsnap notice\ntype k\n");
  ASSERT_EQ(Run([&] {
              StopOnConversionFailure(settings,
                                      ConvertTgaToPlain6rn("D:\\IN.TGA", "D:\\OUT.6RN", ui));
            }),
            kNotEnded);
  EXPECT_FALSE(Exists(dir + "/OUT.6RN"));
  EXPECT_EQ(settings.lastKey, 'k');
  // The three blanks at the end belong to the expected line: their cells must be black as well,
  // where the painted pattern would otherwise show through.
  const std::string command = "command.com /c del D:\\OUT.6RN   ";
  const int top = 10 * row - 10;
  const auto ready = Pixels("notice", {0, top, 8 * 17 - 1, top + 7});
  const auto shown = Pixels("notice", {0, top + 10, 8 * int(command.size()) - 1, top + 17});
  EXPECT_EQ(ready, KitText(0, top, "Ready to execdos:", 15, 0));
  EXPECT_EQ(shown, KitText(0, top + 10, command, 15, 0));
}

TEST_F(ScreenConversionTest, QDuringAnEncodedDecodeLeavesAShortTgaThatStillGivesTheHeight) {
  const Picture picture = OneColour(5, 40, {7, 8, 9});
  WriteFile(dir + "/IN.6RN", Expected6rn(picture, true));
  // With no key scripted, a wait for one would end the run with the script status. kNotEnded
  // therefore shows that the whole decode asks for none.
  Script("");
  ASSERT_EQ(Run([&] {
              StopOnConversionFailure(settings,
                                      Convert6rnToTga("D:\\IN.6RN", "D:\\FULL.TGA", true, ui));
            }),
            kNotEnded);
  const auto full = ReadFile(dir + "/FULL.TGA");
  // The 18-byte header, then 40 lines of 5 pixels at 4 bytes each: 818 bytes.
  ASSERT_EQ(full.size(), 18u + 40 * 5 * 4);

  Script("after 10 polls\ntype q\n");
  ASSERT_EQ(Run([&] {
              StopOnConversionFailure(settings,
                                      Convert6rnToTga("D:\\IN.6RN", "D:\\OUT.TGA", true, ui));
            }),
            kNotEnded);
  const auto shortTga = ReadFile(dir + "/OUT.TGA");
  EXPECT_EQ(settings.lastKey, 'q');
  ASSERT_GT(shortTga.size(), 18u);
  EXPECT_LT(shortTga.size(), full.size());
  EXPECT_EQ((shortTga.size() - 18) % (5 * 4), 0u) << "whole lines only";
  // Bytes 14 and 15 of a TGA header hold the height, low byte first. It reads 40 although fewer
  // lines follow, because the header is the same as in the full file.
  EXPECT_EQ(korv::ReadLe16(&shortTga[14]), 40);
  EXPECT_TRUE(std::equal(shortTga.begin(), shortTga.end(), full.begin()));
}

TEST_F(ScreenConversionTest, ARefusedTgaShowsItsReasonCutToTheBoxsFiftyCharacters) {
  auto tga = MakeTga(OneColour(4, 4, {1, 1, 1}));
  tga[16] = 16;  // 16 bits a pixel
  WriteFile(dir + "/IN.TGA", tga);
  PaintPattern();
  const auto before = Screen();
  Script("snap box\ntype x\n");
  ASSERT_EQ(Run([&] {
              StopOnConversionFailure(settings,
                                      ConvertTgaToEncoded6rn("D:\\IN.TGA", "D:\\OUT.6RN", ui));
            }),
            kNotEnded);
  EXPECT_FALSE(Exists(dir + "/OUT.6RN"));
  // Once its key is taken, the box must put back exactly what it covered.
  EXPECT_EQ(Screen(), before);

  // The box at column 20, row 10, 52 cells wide: the first line at column 22, row 13.
  const std::string cut = "Only 24 or 32 bit images with no color maps allowe";
  // Column 22 starts at pixel 8 * 21 = 168 and row 13 at 10 * 12 = 120; the box's text sits 3
  // pixels further right and 2 further down, at (171, 122). Fifty characters then end at pixel
  // 570.
  const auto line = Pixels("box", {171, 122, 171 + 8 * 50 - 1, 129});
  // A 51st character would begin at pixel 571, so the columns from there to 575 must show the
  // plain box colour, 7.
  const auto after = Pixels("box", {171 + 8 * 50, 122, 575, 129});
  EXPECT_EQ(after, std::vector<uint32_t>(after.size(), 7)) << "no d after the cut";
  EXPECT_EQ(line, KitText(171, 122, cut, 0, 7));
  EXPECT_EQ(Pixels("box", {171, 132, 171 + 8 * 16 - 1, 139}),
            KitText(171, 132, " - can't convert", 0, 7));
}

TEST_F(ScreenConversionTest, BadEncodedInputIsConfirmedByTheBoxAndOneMoreKey) {
  auto sixRn = Expected6rn(OneColour(5, 3, {4, 5, 6}), true);
  sixRn[sixRn.size() - 2] = 6;  // the last line's one record counts 6 pixels of 5
  WriteFile(dir + "/IN.6RN", sixRn);
  // The decode polls the keyboard before it finds the bad count, so the
  // script waits until the box does.
  const struct {
    const char* script;
    int code;
  } cases[] = {{"after 3 polls\nsnap box\ntype a\n", pc::input::kScriptExhaustedStatus},
               {"after 3 polls\nsnap box\ntype a\ntype b\n", kNotEnded}};
  // The first script runs out after its one key, and the run ends with the script status, which
  // proves that a second key is awaited. With b to follow, the same conversion returns.
  for (auto c : cases) {
    UseXms("4096");  // a run that ended inside the conversion kept its store
    Script(c.script);
    EXPECT_EQ(Run([&] {
                StopOnConversionFailure(settings,
                                        Convert6rnToTga("D:\\IN.6RN", "D:\\OUT.TGA", false, ui));
              }),
              c.code);
  }
  EXPECT_EQ(settings.lastKey, 'b');
  // Just the header: no picture line was written, and the file stays on the drive, unlike the
  // output of a conversion stopped with Enter.
  EXPECT_EQ(ReadFile(dir + "/OUT.TGA").size(), 18u);
  // An empty title; the line at column 22, row 13.
  Paint({0, 0, 639, 479}, 0);
  EXPECT_EQ(Pixels("box", {171, 122, 171 + 8 * 20 - 1, 129}),
            KitText(171, 122, "ERROR IN INPUT FILE.", 0, 7));
}

TEST_F(ScreenConversionTest, AStoreFailureGoesBackToTextAndShowsTheReason) {
  WriteFile(dir + "/IN.6RN", Expected6rn(OneColour(5, 3, {4, 5, 6}), true));
  const std::string line = "Memory failure on host computer: no XMS driver is installed\n";
  const struct {
    const char* chkmem;
    std::string shown;
  } cases[] = {{"", line}, {"ON", line + "no XMS driver is installed\n"}};
  for (const auto& c : cases) {
    // The round before ended in text mode, so graphics mode is needed again for the way back to
    // text to be visible in the check.
    SetUpScreen(settings, 1);
    UseXms("0");
    setenv("CHKMEM", c.chkmem, 1);
    Script("type k\n");
    std::string console;
    EXPECT_EQ(Run(
                  [&] {
                    StopOnConversionFailure(
                        settings, Convert6rnToTga("D:\\IN.6RN", "D:\\OUT.TGA", false, ui));
                  },
                  console),
              kExitMemoryFailure);
    EXPECT_NE(console.find(c.shown), std::string::npos) << console;
    // With CHKMEM empty this rules out the extra reason line; with ON it rules out a second copy
    // of that line.
    EXPECT_EQ(console.find(c.shown + "no XMS"), std::string::npos) << console;
    EXPECT_EQ(GraphicsMode(), 0);
    EXPECT_EQ(settings.lastKey, 'k');
  }
}

}  // namespace
}  // namespace imgconv::testing
