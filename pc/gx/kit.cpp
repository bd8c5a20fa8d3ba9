// Set-up, displays and drawing state of the kit.
#include "pc/dos/text_screen.h"
#include "pc/gx/kit_state.h"
#include "pc/gx/screen.h"

namespace pc::gx {

// Red, green and blue run from 0 to 63. Entries 8 to 15 are entries 0 to 7 with 21 added to each
// component, except 14: entry 6 is 42, 21, 0, but 14 is 63, 63, 21.
const Palette kStandardPalette = {{{0, 0, 0},
                                   {0, 0, 42},
                                   {0, 42, 0},
                                   {0, 42, 42},
                                   {42, 0, 0},
                                   {42, 0, 42},
                                   {42, 21, 0},
                                   {42, 42, 42},
                                   {21, 21, 21},
                                   {21, 21, 63},
                                   {21, 63, 21},
                                   {21, 63, 63},
                                   {63, 21, 21},
                                   {63, 21, 63},
                                   {63, 63, 21},
                                   {63, 63, 63}}};

// Built on the first call; Reset assigns over this same object, so references to it stay valid.
KitState& Kit() {
  static KitState state;
  return state;
}

// The order decides the answer: before Initialise the result is kNotInitialised, even though no
// display is chosen either.
int16_t ReadyToDraw() {
  if (!Kit().initialised) return kNotInitialised;
  if (Kit().adapter.mode() == nullptr) return kNoDisplay;
  return kOk;
}

namespace {

// Drawing state as Initialise and SetDisplay leave it.
void ResetDrawingState(KitState& kit) {
  // Index 15 is white in kStandardPalette. The conversion palette, colour order and images are not
  // touched here.
  kit.colour = 15;
  kit.background = 0;
  kit.writeMode = kReplace;
  kit.fillPattern = kSolidFill;
  kit.fillColour = 15;
  kit.fillTransparent = false;
  kit.textTransparent = true;
  kit.clipping = false;
  kit.x = kit.y = 0;
  const DisplayMode* mode = kit.adapter.mode();
  // Both corners are inclusive, so a 640 x 480 mode gives 0, 0, 639, 479. Without a mode the
  // rectangle is all zeros until SetDisplay runs.
  kit.clip = mode ? ClipRectangle{0, 0, mode->width - 1, mode->height - 1} : ClipRectangle{};
}

}  // namespace

int16_t SetWorkBuffer(void* buffer, uint32_t size) {
  if (buffer == nullptr || size < kMinWorkBuffer) return kNoWorkBuffer;
  // Only the address is kept, neither a copy nor the size. A refused call leaves an earlier buffer
  // in place.
  Kit().workBuffer = buffer;
  return kOk;
}

int16_t SelectDriver(const DriverRecord& record) {
  // Only the second element is looked at, and nothing is stored.
  if (record[1] != kVesaBiosDriver && record[1] != kKeepSetting) return kBadDriver;
  return kOk;
}

int16_t Initialise() {
  KitState& kit = Kit();
  // SetWorkBuffer has to come first, and again after Reset, which clears the pointer.
  if (kit.workBuffer == nullptr) return kNoWorkBuffer;
  int16_t status = screen::Open();
  if (status != kOk) return status;
  kit.initialised = true;
  ResetDrawingState(kit);
  return kOk;
}

void WireScreenHooks() {
  screen::Wire();
}

int16_t SetDisplay(int16_t display) {
  if (!Kit().initialised) return kNotInitialised;
  const DisplayMode* mode = FindDisplay(display);
  // An unknown code leaves the current display and drawing state as they were.
  if (mode == nullptr) return kBadDisplay;
  Kit().adapter.Select(*mode);
  // Must follow Select, because the clip rectangle is computed from the new mode. Colours, fill
  // style and position set earlier are lost.
  ResetDrawingState(Kit());
  screen::Changed();
  return kOk;
}

int16_t GetDisplay(int16_t& display) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  display = Kit().adapter.mode()->code;
  return kOk;
}

int16_t SetGraphicsMode(int16_t graphics) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  if (graphics != 0 && graphics != 1) return kBadArgument;
  // Back in text mode the BIOS starts a blank text screen.
  if (Kit().adapter.graphics() && graphics == 0) pc::dos::ResetTextScreen();
  // The test above reads the old setting, so it has to run before this call; asking for text mode
  // twice does not blank the text again.
  Kit().adapter.SetGraphics(graphics == 1);
  screen::Changed();
  return kOk;
}

int16_t GetGraphicsMode(int16_t& graphics) {
  if (!Kit().initialised) return kNotInitialised;
  graphics = Kit().adapter.graphics() ? 1 : 0;
  return kOk;
}

int16_t SetPage(int16_t page) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  // Page 0 is the only one accepted, so there is nothing to switch.
  return page == 0 ? kOk : kBadArgument;
}

int16_t SetHardwarePalette(const Palette& palette) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  // All sixteen entries are checked before the first is written, so a bad value cannot leave the
  // palette half changed.
  for (int i = 0; i < 16; ++i) {
    const Rgb6& c = palette[i];
    if (c.red > 63 || c.green > 63 || c.blue > 63) return kBadArgument;
  }
  for (int i = 0; i < 16; ++i) {
    Kit().adapter.SetPaletteEntry(i, palette[i].red, palette[i].green, palette[i].blue);
  }
  screen::Changed();
  return kOk;
}

// Needs no display and does not signal a screen change, since the adapter's own palette stays as
// it is.
int16_t SetConversionPalette(const Palette& palette) {
  if (!Kit().initialised) return kNotInitialised;
  for (const Rgb6& c : palette) {
    if (c.red > 63 || c.green > 63 || c.blue > 63) return kBadArgument;
  }
  Kit().conversionPalette = palette;
  return kOk;
}

int16_t SetColour(uint32_t colour) {
  if (!Kit().initialised) return kNotInitialised;
  // Stored as given, with no check against the colours of the current mode.
  Kit().colour = colour;
  return kOk;
}

int16_t GetColour(uint32_t& colour) {
  if (!Kit().initialised) return kNotInitialised;
  colour = Kit().colour;
  return kOk;
}

int16_t SetBackgroundColour(uint32_t colour) {
  if (!Kit().initialised) return kNotInitialised;
  Kit().background = colour;
  return kOk;
}

int16_t SetWriteMode(int16_t mode) {
  if (!Kit().initialised) return kNotInitialised;
  if (mode != kReplace && mode != kXor) return kBadArgument;
  Kit().writeMode = mode;
  return kOk;
}

int16_t GetWriteMode(int16_t& mode) {
  if (!Kit().initialised) return kNotInitialised;
  mode = Kit().writeMode;
  return kOk;
}

int16_t SetFillStyle(int16_t pattern, uint32_t colour, bool transparent) {
  if (!Kit().initialised) return kNotInitialised;
  // Relies on the pattern constants being consecutive between these two.
  if (pattern < kEmptyFill || pattern > kDenseDotFill) return kBadArgument;
  Kit().fillPattern = pattern;
  Kit().fillColour = colour;
  Kit().fillTransparent = transparent;
  return kOk;
}

int16_t SetTextFont(int16_t font) {
  if (!Kit().initialised) return kNotInitialised;
  return font == kFont8x8 ? kOk : kBadArgument;
}

int16_t SetTextTransparent(bool transparent) {
  if (!Kit().initialised) return kNotInitialised;
  Kit().textTransparent = transparent;
  return kOk;
}

int16_t SetClipRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!Kit().initialised) return kNotInitialised;
  // Equal coordinates pass: 10, 10, 10, 20 is one column of 11 pixels. Corners off the screen are
  // accepted too, and clipping is not switched on.
  if (x1 > x2 || y1 > y2) return kBadArgument;
  Kit().clip = {x1, y1, x2, y2};
  return kOk;
}

int16_t SetClipping(bool on) {
  if (!Kit().initialised) return kNotInitialised;
  // The rectangle is kept while clipping is off and applies again when it is turned on.
  Kit().clipping = on;
  return kOk;
}

int16_t GetMaxXY(int16_t& maxX, int16_t& maxY) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  maxX = int16_t(Kit().adapter.mode()->width - 1);
  maxY = int16_t(Kit().adapter.mode()->height - 1);
  return kOk;
}

int16_t MoveTo(int16_t x, int16_t y) {
  if (!Kit().initialised) return kNotInitialised;
  // The position may lie off the screen; SetDisplay puts it back to 0, 0.
  Kit().x = x;
  Kit().y = y;
  return kOk;
}

int16_t GetPosition(int16_t& x, int16_t& y) {
  if (!Kit().initialised) return kNotInitialised;
  x = Kit().x;
  y = Kit().y;
  return kOk;
}

void Reset() {
  // The screen closes while the old state is still in place; the assignment then drops buffer,
  // display and images.
  screen::Close();
  Kit() = KitState();
}

}  // namespace pc::gx
