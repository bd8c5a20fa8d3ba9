// Windows, message boxes, questions, the file check and the status line,
// looked at on the screen: what the box shows while it waits, and that the
// picture beneath it comes back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "imgconv/exit_statuses.h"
#include "imgconv/shell/file_exists.h"
#include "imgconv/shell/message_boxes.h"
#include "imgconv/shell/screen_setup.h"
#include "imgconv/shell/settings.h"
#include "imgconv/shell/status_line.h"
#include "imgconv/tests/shell_fixture.h"
#include "imgconv/tests/test_images.h"
#include "pc/input/input.h"

namespace imgconv::testing {
namespace {

class BoxesTest : public ShellTest {
 protected:
  // The -1 start value keeps a call that fails to answer from passing for 0, the value the tests
  // expect in text mode.
  int16_t GraphicsMode() {
    int16_t graphics = -1;
    pc::gx::GetGraphicsMode(graphics);
    return graphics;
  }
};

TEST_F(BoxesTest, MessageBoxShowsItsLinesThenPutsThePictureBack) {
  PaintPattern();
  pc::gx::SetColour(9);
  const auto before = Screen();
  const std::array<MessageLine, 3> lines = {"TITLE", "line one", "two"};
  // The snapshot is taken while the box waits for its key; by the time Run returns the box is
  // gone, so its looks can only be checked in the snapshot.
  Script("snap box\ntype x\n");
  ASSERT_EQ(Run([&] { MessageBox(settings, 20, 10, 2, lines); }), kNotEnded);
  EXPECT_EQ(Screen(), before);
  uint32_t colour = 0;
  pc::gx::GetColour(colour);
  EXPECT_EQ(colour, 9u);
  // The box reports a typed x as the capital letter.
  EXPECT_EQ(settings.lastKey, 'X');

  // Cells 20..30 across, 10..15 down: pixels 160..240, 100..170.
  Paint({0, 0, 639, 479}, 0);
  EXPECT_EQ(Pixels("box", {160, 100, 160, 100}), std::vector<uint32_t>{14});  // outline
  EXPECT_EQ(Pixels("box", {240, 170, 240, 170}), (std::vector<uint32_t>{(240 + 3 * 170) % 16}))
      << "the saved row below the box is not drawn on";
  // Text cells start at (8c - 5, 10r - 8), so x 179 is column 23 and y 102 is row 11. The longest
  // line, "line one", has 8 characters, which makes the right edge 20 + 8 + 2 = 30 and centres the
  // title's 5 characters at column 23.
  EXPECT_EQ(Pixels("box", {179, 102, 218, 109}), KitText(179, 102, "TITLE", 15, 1));
  EXPECT_EQ(Pixels("box", {171, 122, 234, 129}), KitText(171, 122, "line one", 0, 7));
  EXPECT_EQ(Pixels("box", {171, 132, 194, 139}), KitText(171, 132, "two", 0, 7));
  EXPECT_EQ(Pixels("box", {171, 152, 234, 159}), KitText(171, 152, "Continue", 14, 1));
}

TEST_F(BoxesTest, TheLongestLineTitleIncludedSetsTheBoxAndLastLineZeroShowsOnlyTheTitle) {
  const std::array<MessageLine, 2> lines = {"A RATHER LONG TITLE", "short"};
  // The title has 19 characters and sets the width in both cases, giving right cell 41 and pixel
  // 328. The bottom cell is 10 + lastLine + 3, so 14 or 13.
  const struct {
    int16_t lastLine;
    int right, bottom;
  } cases[] = {{1, 20 + 19 + 2, 10 + 1 + 3}, {0, 20 + 19 + 2, 10 + 0 + 3}};
  for (auto c : cases) {
    // A black screen makes the first pixel outside the box read 0, so the checks below find
    // exactly where the outline ends.
    Paint({0, 0, 639, 479}, 0);
    Script("snap box\nclick right\n");
    ASSERT_EQ(Run([&] { MessageBox(settings, 20, 10, c.lastLine, lines); }), kNotEnded);
    // The right button closes the box and is recorded as Enter, 13.
    EXPECT_EQ(settings.lastKey, 13);
    const int x2 = 8 * c.right, yBottom = 10 * c.bottom;
    EXPECT_EQ(Pixels("box", {x2, 105, x2 + 1, 105}), (std::vector<uint32_t>{14, 0})) << c.lastLine;
    // The bottom bar: yellow outline on top, blue inside, yellow below.
    EXPECT_EQ(Pixels("box", {200, yBottom, 200, yBottom + 11}),
              (std::vector<uint32_t>{14, 1, 1, 1, 1, 1, 1, 1, 1, 1, 14, 0}))
        << c.lastLine;
    // "short" covers 5 x 8 by 8 pixels, 320 in all; if every one is light grey, no text was drawn
    // there.
    const bool lineShown = Pixels("box", {171, 122, 210, 129}) != std::vector<uint32_t>(320, 7);
    EXPECT_EQ(lineShown, c.lastLine == 1);
  }
}

TEST_F(BoxesTest, FileExistsCountsOnlyOrdinaryAndReadOnlyFiles) {
  const std::string dir = TempDir();
  std::ofstream(dir + "/PIC.TGA") << "x";
  std::ofstream(dir + "/RO.TGA") << "x";
  chmod((dir + "/RO.TGA").c_str(), 0444);
  std::ofstream(dir + "/.hidden") << "x";
  std::filesystem::create_directory(dir + "/SUB");
  // The second case reaches PIC.TGA through a backslash and lower-case letters, so the lookup has
  // to accept DOS spelling on a file system that tells the cases apart.
  const struct {
    std::string name;
    bool exists;
  } cases[] = {{dir + "/PIC.TGA", true},  {dir + "\\pic.tga", true}, {dir + "/RO.TGA", true},
               {dir + "/.hidden", false}, {dir + "/SUB", false},     {dir + "/NONE.TGA", false}};
  for (const auto& c : cases) {
    // Starting from the wrong answer makes the check fail if the call never sets the result.
    bool exists = !c.exists;
    ASSERT_EQ(Run([&] { exists = FileExists(settings, c.name, false); }), kNotEnded) << c.name;
    EXPECT_EQ(exists, c.exists) << c.name;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(BoxesTest, AMissingFileIsShownInTheFileNotFoundBox) {
  PaintPattern();
  const auto before = Screen();
  Script("snap box\ntype k\n");
  bool exists = true;
  ASSERT_EQ(Run([&] { exists = FileExists(settings, "NOPE.TGA", true); }), kNotEnded);
  EXPECT_FALSE(exists);
  EXPECT_EQ(Screen(), before);
  // Cells 20..40 across: the title centred at column 24, the line at 22.
  Paint({0, 0, 639, 479}, 0);
  // The line below has 18 characters, so the box ends at cell 20 + 18 + 2 = 40, pixel 320. The
  // title's 14 characters take 112 pixels, 187 to 298.
  EXPECT_EQ(Pixels("box", {187, 102, 298, 109}), KitText(187, 102, "FILE NOT FOUND", 15, 1));
  EXPECT_EQ(Pixels("box", {171, 122, 314, 129}), KitText(171, 122, "NOPE.TGA not found", 0, 7));
  EXPECT_EQ(Pixels("box", {320, 140, 320, 140}), std::vector<uint32_t>{14});  // right edge
}

TEST_F(BoxesTest, AnsweringAQuestion) {
  // Cells 10..31 across, 10..20 down; the green half is pixels 80..160
  // across and rows 170..220.
  const struct {
    // The yes key counts in either case. Esc and a left click answer by where the pointer is:
    // (120, 190) lies on the green half and means yes, while (200, 190) on the red half and (400,
    // 400) outside the window mean no.
    const char* script;
    bool yes;
  } cases[] = {
      {"type y\n", true},
      {"type Y\n", true},
      {"type n\n", false},
      {"move 400 400\nkey Esc\n", false},
      {"move 120 190\nkey Esc\n", true},
      {"click left 120 190\n", true},
      {"click left 200 190\n", false},
  };
  PaintPattern();
  const auto before = Screen();
  for (auto c : cases) {
    Script(c.script);
    bool yes = !c.yes;
    ASSERT_EQ(Run([&] {
                yes = AskYesNo(settings, 10, 10, "Convert this file?", "", "Yes", "No", 0, 'y');
              }),
              kNotEnded)
        << c.script;
    EXPECT_EQ(yes, c.yes) << c.script;
    // The picture was taken once, before the loop, so anything a window failed to put back would
    // still show in the later cases.
    EXPECT_EQ(Screen(), before) << c.script;
  }
}

TEST_F(BoxesTest, QuestionShowsItsLinesAndAnswersOverGreenAndRed) {
  Paint({0, 0, 639, 479}, 0);
  Script("snap question\ntype n\n");
  // The argument 4 is the colour of the two question lines, here red on the grey body; the answers
  // are yellow whatever it is.
  ASSERT_EQ(Run([&] {
              AskYesNo(settings, 10, 10, "Convert this file?", "PIC.TGA", "Yes", "No", 4, 'Y');
            }),
            kNotEnded);
  // Unlike the message box, the question leaves the typed letter in lower case.
  EXPECT_EQ(settings.lastKey, 'n');
  // Middle row 15: the lines at column 12, rows 14 and 15.
  const auto first = Pixels("question", {91, 132, 234, 139});
  const auto second = Pixels("question", {91, 142, 146, 149});
  const auto yes = Pixels("question", {107, 182, 130, 189});  // column 10 + 5 - 1, row 19
  const auto no = Pixels("question", {187, 182, 202, 189});   // column 10 + 15 - 1
  EXPECT_EQ(first, KitText(91, 132, "Convert this file?", 4, 7));
  EXPECT_EQ(second, KitText(91, 142, "PIC.TGA", 4, 7));
  EXPECT_EQ(yes, KitText(107, 182, "Yes", 14, 2));
  EXPECT_EQ(no, KitText(187, 182, "No", 14, 4));
}

TEST_F(BoxesTest, WindowsNeedTheWindowPoolAndExtendedMemory) {
  // SaveScreenArea finds no pool, explains itself on the text screen and waits for a key before
  // ending the program, which is why a key is scripted.
  settings.windowPool = nullptr;
  Script("type x\n");
  std::string console;
  EXPECT_EQ(Run([&] { MessageBox3(settings, 20, 10, "T", "a", "b"); }, console),
            kExitWindowPoolNotReserved);
  EXPECT_NE(console.find("WindowPool"), std::string::npos) << console;
  EXPECT_EQ(GraphicsMode(), 0);

  // The first half ended in text mode, so the form screen has to be set up again. With the pool in
  // place SaveScreenArea gets past its own test, and the missing driver becomes the error that
  // ends the program.
  SetUpScreen(settings, 1);
  settings.windowPool = pool.data();
  UseXms("0");
  Script("type x\n");
  EXPECT_EQ(Run([&] { MessageBox3(settings, 20, 10, "T", "a", "b"); }, console), kExitKitError);
  EXPECT_EQ(console,
            "Error " + std::to_string(pc::gx::kNoXmsDriver) + " has occurred in a gx procedure\n");
  EXPECT_EQ(GraphicsMode(), 0);
}

TEST_F(BoxesTest, StatusLineIsTheBottomStrip) {
  PaintPattern();
  pc::gx::SetColour(9);
  pc::gx::SetWriteMode(pc::gx::kXor);
  // Column 2 starts at pixel 8 and column 7 at pixel 48, which is the sixth character of the line.
  // The second call therefore writes 20 into the gap after "Line " and, as it doesn't clear,
  // leaves the rest standing.
  ShowStatus(settings, 2, "Line       IN", true);
  ShowStatus(settings, 7, "20", false);
  uint32_t colour = 0;
  int16_t mode = -1;
  pc::gx::GetColour(colour);
  pc::gx::GetWriteMode(mode);
  EXPECT_EQ(colour, 9u);
  EXPECT_EQ(mode, pc::gx::kXor);
  const auto strip = Pixels({0, 468, 639, 479});
  const auto text = Pixels({8, 470, 8 + 8 * 13 - 1, 477});
  // ShowStatus has put the XOR mode back, so replace mode must be set before KitText makes the
  // text to compare with.
  pc::gx::SetWriteMode(pc::gx::kReplace);
  EXPECT_EQ(text, KitText(8, 470, "Line 20    IN", 0, 7));
  // Row 468 keeps the picture; the strip is outlined in yellow, grey inside.
  EXPECT_EQ(strip[0], (0u + 3 * 468) % 16);
  // The strip array begins at screen row 468, so index row 1 is screen row 469, the upper outline,
  // and index row 11 is row 479, the lower one.
  EXPECT_EQ(strip[640 * 1 + 300], 14u);
  EXPECT_EQ(strip[640 * 11 + 300], 14u);
  EXPECT_EQ(strip[640 * 5 + 0], 14u);
  EXPECT_EQ(strip[640 * 5 + 639], 14u);
  EXPECT_EQ(strip[640 * 10 + 300], 7u);
}

}  // namespace
}  // namespace imgconv::testing
