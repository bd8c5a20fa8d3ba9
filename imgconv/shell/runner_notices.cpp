/*
 * Serves the program runner's display calls with kit calls and imgconv's own text and key
 * routines. A failed mode query counts as graphics off; the other kit calls here hand their status
 * to GxCheck.
 */
#include "imgconv/shell/runner_notices.h"

#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/text_cells.h"
#include "pc/gx/gx.h"

namespace imgconv {

bool ScreenRunnerDisplay::GraphicsOn() {
  int16_t graphics = 0;
  return pc::gx::GetGraphicsMode(graphics) == pc::gx::kOk && graphics != 0;
}

int16_t ScreenRunnerDisplay::NoticeRow() {
  int16_t x = 0, y = 0, maxX = 0, maxY = 0;
  GxCheck(settings_, pc::gx::GetPosition(x, y));
  GxCheck(settings_, pc::gx::GetMaxXY(maxX, maxY));
  // Position y = 132 gives row 13 + 2 = 15.
  return y > maxY ? 0 : int16_t(y / 10 + 2);
}

void ScreenRunnerDisplay::DrawLineAt(int16_t column, int16_t row, std::string_view text) {
  // Unqualified, the name would find this member again, not the free function.
  imgconv::DrawLineAt(settings_, column, row, text);
}

void ScreenRunnerDisplay::BackToText() {
  GxCheck(settings_, pc::gx::SetGraphicsMode(0));
}

void ScreenRunnerDisplay::WaitForKey() {
  ReadPlainKey(settings_);
}

}  // namespace imgconv
