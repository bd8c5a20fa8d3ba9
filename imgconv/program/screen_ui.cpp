/*
 * Carries out the converters' user-interface calls on imgconv's screen by forwarding them to shell
 * functions and the program runner. The object keeps only a reference to its Settings, which must
 * therefore outlive it.
 */
#include "imgconv/program/screen_ui.h"

#include <string>

#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/message_boxes.h"
#include "imgconv/shell/runner_notices.h"
#include "imgconv/shell/settings.h"
#include "imgconv/shell/status_line.h"
#include "pc/input/input.h"

namespace imgconv {

void ScreenConversionUi::ShowStatus(int16_t column, std::string_view text, bool clearFirst) {
  // Without the qualification the name would find this member, and the call would not compile.
  imgconv::ShowStatus(settings_, column, text, clearFirst);
}

void ScreenConversionUi::ShowBox(Box kind, std::string_view title, std::string_view line1,
                                 std::string_view line2) {
  MessageBox3(settings_, int16_t(settings_.messageBoxColumn), int16_t(settings_.messageBoxRow),
              title, line1, line2);
  if (kind == Box::kInputError) ReadPlainKey(settings_);
}

bool ScreenConversionUi::PollKey(uint8_t& key) {
  // Returns without waiting and leaves key untouched when none is pressed.
  if (!pc::input::KeyPressed()) return false;
  key = ReadPlainKey(settings_);
  return true;
}

void ScreenConversionUi::DeleteStoppedOutput(std::string_view outputPath) {
  korv::RunCommand(settings_.commandInterpreterPath.str() + " /c del " + std::string(outputPath));
}

}  // namespace imgconv
