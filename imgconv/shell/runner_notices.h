// The program runner's notices (CHKEXEC) and failure reports drawn on
// imgconv's graphics screen, or written to the text screen when graphics
// is off.
#pragma once

#include "common/program_runner.h"
#include "imgconv/shell/settings.h"

namespace imgconv {

class ScreenRunnerDisplay : public korv::RunnerDisplay {
 public:
  explicit ScreenRunnerDisplay(Settings& settings) : settings_(settings) {}

  bool GraphicsOn() override;
  // Row 0 when the kit's position lies beyond the bottom of the screen,
  // else the row two below it.
  int16_t NoticeRow() override;
  void DrawLineAt(int16_t column, int16_t row, std::string_view text) override;
  void BackToText() override;
  void WaitForKey() override;

 private:
  Settings& settings_;
};

}  // namespace imgconv
