/*
 * Checks the in-memory text screen through the console calls a program makes. The fixture resets
 * the screen before each test, because one static screen is shared by the whole process and would
 * carry text, cursor and colours over. Tests then write or move the cursor and read back cells,
 * cursor and change count. Standard output is captured meanwhile, so the terminal's copy stays out
 * of the test log.
 */
#include "pc/dos/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/dos/dos.h"

namespace {

using pc::dos::CurrentTextScreen;
using pc::dos::kTextColumns;
using pc::dos::kTextRows;

// The characters of a row, trailing blanks dropped.
std::string Row(int row) {
  std::string text;
  for (int column = 0; column < kTextColumns; ++column) {
    text += char(CurrentTextScreen().At(row, column).character);
  }
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// What the console writes lands on the text screen too; the terminal's copy
// is not looked at here.
void Write(const std::string& cp437) {
  testing::internal::CaptureStdout();
  pc::dos::ConsoleWrite(cp437);
  testing::internal::GetCapturedStdout();
}

class TextScreenTest : public testing::Test {
 protected:
  void SetUp() override { pc::dos::ResetTextScreen(); }
};

TEST_F(TextScreenTest, LinesControlsAndTheCursor) {
  // After "ab" the tab goes from column 2 to 8, where c lands. X is written at column 0, the
  // second backspace stops there, and Y replaces X.
  Write("Failure to chain: s.exe 10\nab\tc\rX\b\bY\a");
  EXPECT_EQ(Row(0), "Failure to chain: s.exe 10");
  EXPECT_EQ(Row(1), "Yb      c");
  EXPECT_EQ(CurrentTextScreen().cursorRow, 1);
  EXPECT_EQ(CurrentTextScreen().cursorColumn, 1);
}

TEST_F(TextScreenTest, TheEightyFirstCharacterWrapsAndTheLastRowScrolls) {
  Write(std::string(kTextColumns, 'a') + "b");
  EXPECT_EQ(Row(1), "b");
  pc::dos::ResetTextScreen();
  for (int line = 0; line < kTextRows + 2; ++line) Write("line " + std::to_string(line) + "\n");
  EXPECT_EQ(Row(0), "line 3");
  EXPECT_EQ(Row(kTextRows - 2), "line 26");
  EXPECT_EQ(Row(kTextRows - 1), "");
  EXPECT_EQ(CurrentTextScreen().cursorRow, kTextRows - 1);
}

TEST_F(TextScreenTest, ColoursClearAndCursorMoves) {
  testing::internal::CaptureStdout();
  pc::dos::ConsoleSetColours(15, 1);  // white on blue
  pc::dos::ConsoleClear();
  pc::dos::ConsoleSetCursor(10, 20);
  pc::dos::ConsoleWrite("\xFB");
  pc::dos::ConsoleSetCursor(99, -4);  // kept on the screen
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(CurrentTextScreen().At(10, 20).character, 0xFB);
  EXPECT_EQ(CurrentTextScreen().At(10, 20).attribute, 0x1F);
  EXPECT_EQ(CurrentTextScreen().At(24, 79).attribute, 0x1F) << "the clear paints the colours";
  EXPECT_EQ(CurrentTextScreen().cursorRow, kTextRows - 1);
  EXPECT_EQ(CurrentTextScreen().cursorColumn, 0);

  const uint64_t before = CurrentTextScreen().changes;
  pc::dos::ResetTextScreen();
  EXPECT_GT(CurrentTextScreen().changes, before);
  EXPECT_EQ(CurrentTextScreen().At(10, 20).character, ' ');
  EXPECT_EQ(CurrentTextScreen().At(10, 20).attribute, pc::dos::kLightGreyOnBlack);
}

}  // namespace
