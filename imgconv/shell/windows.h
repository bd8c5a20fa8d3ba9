// Windows on imgconv's screen. Each saves the screen rectangle it covers,
// plus one text row below, in a kit image in extended memory and puts it
// back when it closes. All windows share one image, so only one is open at
// a time.
#pragma once

#include <cstdint>

#include "imgconv/shell/settings.h"
#include "pc/gx/gx.h"

namespace imgconv {

// Pixels x1..x2, y1..y2 into a new image of display 7, with the kit's
// extended-memory manager working in WindowPool. Without WindowPool the
// program is faulty: it says so on the text screen and ends.
void SaveScreenArea(Settings& settings, pc::gx::Image& image, int16_t x1, int16_t y1, int16_t x2,
                    int16_t y2);

// Text cells: saves (8 left, 10 top)..(8 right, 10 bottom + 20), then draws
// the blue title bar, the light-grey body, and either a blue bottom bar or,
// with questionBar, a green (yes) and a red (no) half, all outlined in
// yellow. Leaves colour 0 and a transparent light-grey solid fill.
void OpenWindow(Settings& settings, pc::gx::Image& image, int16_t left, int16_t top, int16_t right,
                int16_t bottom, bool questionBar);

// Pixels: the saved picture back, the image freed, the manager stopped.
void CloseWindow(Settings& settings, pc::gx::Image& image, int16_t x1, int16_t y1, int16_t x2,
                 int16_t y2);

// The pixel rectangle OpenWindow saves for a window of those cells.
struct PixelArea {
  int16_t x1, y1, x2, y2;
};
PixelArea WindowArea(int16_t left, int16_t top, int16_t right, int16_t bottom);

}  // namespace imgconv
