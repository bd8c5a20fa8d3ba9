// The kit's state shared by its parts (set-up, drawing, images, colour
// order). Not for callers: they go through gx.h.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pc/gx/gx.h"
#include "pc/gx/video_adapter.h"

namespace pc::gx {

struct ClipRectangle {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct KitState {
  void* workBuffer = nullptr;
  bool initialised = false;
  VideoAdapter adapter;
  Palette conversionPalette = kStandardPalette;

  uint32_t colour = 0;
  uint32_t background = 0;
  int16_t writeMode = kReplace;
  int16_t fillPattern = kSolidFill;
  uint32_t fillColour = 0;
  bool fillTransparent = false;
  bool textTransparent = true;
  ClipRectangle clip;
  bool clipping = false;
  int16_t x = 0, y = 0;

  ColourOrder colourOrder = kDefaultColourOrder;

  bool memoryManagerOn = false;
  uint32_t poolUsed = 0;
  int32_t nextImageHandle = 1;
  std::map<int32_t, std::vector<uint8_t>> images;
};

KitState& Kit();

// kOk when drawing can go ahead: the kit is initialised and a display chosen.
int16_t ReadyToDraw();

// Writes one pixel through the clip rectangle (when on) and the screen
// edges, in the current write mode.
void PlotClipped(int x, int y, uint32_t value);

// The visible area: the clip rectangle (when on) within the screen.
ClipRectangle DrawableArea();

}  // namespace pc::gx
