/*
 * Draws boxed messages and yes-or-no questions in text cells, waits for one key or click and takes
 * the box down again. The size is worked out from the text first, because opening and closing need
 * the same four corners and the same settings.windowImage. MessageBox keeps the code that ended
 * the wait in settings.lastKey, while AskYesNo turns the key and the pointer's position into its
 * result.
 */
#include "imgconv/shell/message_boxes.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/screen_colours.h"
#include "imgconv/shell/settings.h"
#include "imgconv/shell/text_cells.h"
#include "imgconv/shell/windows.h"

namespace imgconv {
namespace {

int16_t Length(std::string_view text) {
  return int16_t(text.size());
}

// `text` in pieces of at most `width` characters; an empty text is one
// empty piece.
std::vector<std::string_view> Wrapped(std::string_view text, int16_t width) {
  // For a text that is not empty, width must be at least 1: at 0 each piece would be empty and the
  // loop would not end. The pieces are views into the text, which must outlive them.
  std::vector<std::string_view> pieces;
  do {
    pieces.push_back(text.substr(0, size_t(width)));
    text.remove_prefix(pieces.back().size());
  } while (!text.empty());
  return pieces;
}

void CloseWindowOver(Settings& settings, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  const PixelArea area = WindowArea(left, top, right, bottom);
  CloseWindow(settings, settings.windowImage, area.x1, area.y1, area.x2, area.y2);
}

}  // namespace

void MessageBox(Settings& settings, int16_t left, int16_t top, int16_t lastLine,
                std::span<const MessageLine> lines) {
  if (lines.empty()) return;
  // Keeps lines[i] in range below: with 3 lines a lastLine of 5 becomes 2, and a negative one
  // becomes 0, the title alone.
  lastLine = std::clamp<int16_t>(lastLine, 0, int16_t(lines.size() - 1));
  uint32_t colour = 0;
  GxCheck(settings, pc::gx::GetColour(colour));
  int16_t longest = 0;
  for (int16_t i = 0; i <= lastLine; ++i) longest = std::max(longest, Length(lines[i]));
  // With left 10, top 5, a longest line of 20 and lastLine 2, right is 32 and bottom is 10. A
  // title of 10 characters then starts at column 17, and the last message line is on row 9.
  const int16_t right = int16_t(left + longest + 2), bottom = int16_t(top + lastLine + 3);
  OpenWindow(settings, settings.windowImage, left, top, right, bottom, false);
  GxCheck(settings, pc::gx::SetColour(kWhite));
  DrawTextAt(settings, int16_t((left + right - Length(lines[0]) + 2) / 2), int16_t(top + 1),
             lines[0]);
  GxCheck(settings, pc::gx::SetColour(kYellow));
  DrawTextAt(settings, int16_t((left + right) / 2 - 3), int16_t(bottom + 1), "Continue");
  GxCheck(settings, pc::gx::SetColour(kBlack));
  for (int16_t i = 1; i <= lastLine; ++i)
    DrawTextAt(settings, int16_t(left + 2), int16_t(top + i + 2), lines[i]);
  settings.lastKey = WaitKeyOrClick(settings, true);
  CloseWindowOver(settings, left, top, right, bottom);
  GxCheck(settings, pc::gx::SetColour(colour));
}

void MessageBox3(Settings& settings, int16_t left, int16_t top, std::string_view title,
                 std::string_view line1, std::string_view line2) {
  const std::array<MessageLine, 3> lines = {title, line1, line2};
  MessageBox(settings, left, top, 2, lines);
}

bool AskYesNo(Settings& settings, int16_t left, int16_t top, std::string_view line1,
              std::string_view line2, std::string_view yesText, std::string_view noText,
              uint32_t colour, char yesKey) {
  const QuestionLine first = line1, second = line2, yes = yesText, no = noText;
  // The box ends at the screen's last column at the latest; a line longer
  // than the box then holds goes on in the row below (a long image folder).
  const int16_t lastColumn = int16_t(settings.screenWidth / 8 - 1);
  // On a screen 640 pixels wide a box at left 10 holds at most 66 characters, so a line of 80
  // wraps into 66 and 14. The floor of 1 keeps Wrapped from looping when left is close to the
  // right edge.
  const int16_t widest = std::max<int16_t>(1, int16_t(lastColumn - left - 3));
  const int16_t width = std::min(widest, std::max(Length(first), Length(second)));
  const int16_t right = int16_t(left + width + 3);
  const int16_t bottom = int16_t(top + 10);
  const int16_t quarter = int16_t((right - left) / 4), middleRow = int16_t((top + bottom) / 2);
  OpenWindow(settings, settings.windowImage, left, top, right, bottom, true);
  // The first line ends on the row above the middle, the second starts there.
  const std::vector<std::string_view> firstRows = Wrapped(first, width);
  // With top 5, middleRow is 10 and two rows of the first text take 8 and 9; row then stands at 10
  // for the second text.
  int16_t row = int16_t(middleRow - int16_t(firstRows.size()));
  for (std::string_view piece : firstRows)
    DrawTextOpaqueAt(settings, int16_t(left + 2), row++, colour, true, piece);
  for (std::string_view piece : Wrapped(second, width))
    DrawTextOpaqueAt(settings, int16_t(left + 2), row++, colour, true, piece);
  GxCheck(settings, pc::gx::SetColour(kYellow));
  DrawTextAt(settings, int16_t(left + quarter - Length(yes) / 2), int16_t(bottom - 1), yes);
  DrawTextAt(settings, int16_t(left + 3 * quarter - Length(no) / 2), int16_t(bottom - 1), no);
  const KeyOrClick answer = WaitForKeyOrClick(settings, true);
  // The pointer's y counts upward from the bottom edge and text rows count downward, so y is
  // flipped before the comparison.
  const int16_t pixelRow = int16_t(settings.screenHeight - 1 - answer.y);
  const bool onYesHalf = answer.x >= 8 * left && answer.x <= 8 * (left + 2 * quarter) &&
                         pixelRow >= 10 * bottom - 30 && pixelRow <= 10 * bottom + 20;
  CloseWindowOver(settings, left, top, right, bottom);
  // The fromKeyboard test is needed because click codes are also key codes: a right click gives
  // 13, the same as Enter.
  return (answer.fromKeyboard && answer.code == UpperCaseKey(uint8_t(yesKey))) || onYesHalf;
}

}  // namespace imgconv
