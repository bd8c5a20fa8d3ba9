/*
 * Puts a window on the graphics screen and later restores the picture beneath it. OpenWindow turns
 * text cells into pixels with WindowArea, has SaveScreenArea copy that rectangle into the caller's
 * image, and only then draws its bars. CloseWindow works in pixels, so its caller needs the
 * rectangle WindowArea gives for the same cells. An open window must be closed before the next one
 * opens, because they work in the same WindowPool.
 */
#include "imgconv/shell/windows.h"

#include "imgconv/exit_statuses.h"
#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/screen_colours.h"
#include "imgconv/shell/screen_setup.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"

namespace imgconv {
namespace {

void DrawBar(Settings& settings, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t fill) {
  GxCheck(settings, pc::gx::SetColour(kYellow));
  GxCheck(settings, pc::gx::SetFillStyle(pc::gx::kSolidFill, fill, false));
  GxCheck(settings, pc::gx::DrawRectangle(x1, y1, x2, y2, pc::gx::kOutlineAndFill));
}

}  // namespace

// Cells 20, 10, 30, 15 give pixels 160, 100, 240, 170; the window's own drawing ends at row 160.
PixelArea WindowArea(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  return {int16_t(8 * left), int16_t(10 * top), int16_t(8 * right), int16_t(10 * bottom + 20)};
}

void SaveScreenArea(Settings& settings, pc::gx::Image& image, int16_t x1, int16_t y1, int16_t x2,
                    int16_t y2) {
  if (settings.windowPool == nullptr) {
    TextScreen(settings);
    pc::dos::ConsoleWriteLine(
        "Program error: the window memory (WindowPool) was never reserved at start-up.");
    pc::dos::ConsoleWriteLine("The program must be fixed before it can show windows.");
    ReadPlainKey(settings);
    pc::dos::Terminate(kExitWindowPoolNotReserved);
  }
  GxCheck(settings, pc::gx::StartMemoryManager(settings.windowPool, kWindowPoolSize));
  GxCheck(settings, pc::gx::CheckXmsDriver());
  // Both corners belong to the rectangle, hence the + 1: 160 to 240 is 81 pixels wide.
  GxCheck(settings, pc::gx::CreateImage(image, pc::gx::kVga640x480x16, int16_t(x2 - x1 + 1),
                                        int16_t(y2 - y1 + 1)));
  GxCheck(settings, pc::gx::ScreenToImage(image, x1, y1, x2, y2));
}

void OpenWindow(Settings& settings, pc::gx::Image& image, int16_t left, int16_t top, int16_t right,
                int16_t bottom, bool questionBar) {
  const PixelArea area = WindowArea(left, top, right, bottom);
  SaveScreenArea(settings, image, area.x1, area.y1, area.x2, area.y2);
  const int16_t x1 = area.x1, x2 = area.x2, y1 = area.y1, yBottom = int16_t(10 * bottom);
  DrawBar(settings, x1, y1, x2, int16_t(y1 + 10), kBlue);
  if (!questionBar) {
    DrawBar(settings, x1, yBottom, x2, int16_t(yBottom + 10), kBlue);
    DrawBar(settings, x1, int16_t(y1 + 10), x2, yBottom, kLightGrey);
  } else {
    // The halving is done in whole cells and rounds down: (10 + 31) / 2 is 20, so pixel 160.
    const int16_t xMiddle = int16_t(8 * ((left + right) / 2));
    DrawBar(settings, x1, int16_t(y1 + 10), x2, yBottom, kLightGrey);
    DrawBar(settings, x1, int16_t(yBottom - 30), xMiddle, int16_t(yBottom + 10), kGreen);
    DrawBar(settings, xMiddle, int16_t(yBottom - 30), x2, int16_t(yBottom + 10), kRed);
  }
  GxCheck(settings, pc::gx::SetColour(kBlack));
  GxCheck(settings, pc::gx::SetFillStyle(pc::gx::kSolidFill, kLightGrey, true));
}

void CloseWindow(Settings& settings, pc::gx::Image& image, int16_t x1, int16_t y1, int16_t x2,
                 int16_t y2) {
  // The picture is copied back before its image is freed, and the image is freed before the memory
  // manager that holds it stops.
  GxCheck(settings, pc::gx::ImageToScreen(image, x1, y1, x2, y2));
  GxCheck(settings, pc::gx::FreeImage(image));
  GxCheck(settings, pc::gx::StopMemoryManager());
}

}  // namespace imgconv
