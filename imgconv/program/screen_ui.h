// How the converters and the program runner reach imgconv's screen: the
// status line, the message boxes, the keyboard, the deletion of a stopped
// conversion's output through the command interpreter.
#pragma once

#include "imgconv/conv/conversion_ui.h"
#include "imgconv/shell/settings.h"

namespace imgconv {

class ScreenConversionUi : public ConversionUi {
 public:
  explicit ScreenConversionUi(Settings& settings) : settings_(settings) {}

  void ShowStatus(int16_t column, std::string_view text, bool clearFirst) override;
  // A box at the message-box position, each line cut to 50 characters; bad
  // input data is confirmed with one more key after the box.
  void ShowBox(Box kind, std::string_view title, std::string_view line1,
               std::string_view line2) override;
  bool PollKey(uint8_t& key) override;
  // command-interpreter path + " /c del " + path, through RunCommand.
  void DeleteStoppedOutput(std::string_view outputPath) override;

 private:
  Settings& settings_;
};

}  // namespace imgconv
