/*
 * Holds the pixels of one selected display mode and converts them to 8-bit RGB on request. Select
 * must come before Read, Write, Show and Render, which take the pixel layout from mode_. Values
 * are masked when written and stored as bytes; rendering reads them back and looks them up in the
 * 6-bit palette, or splits them directly in 24-bit modes.
 */
#include "pc/gx/video_adapter.h"

#include <algorithm>

#include "pc/gx/gx.h"

namespace pc::gx {

namespace {

constexpr DisplayMode kDisplays[] = {
    {kEga640x350x16, 640, 350, 16, 1},      {kVga640x480x16, 640, 480, 16, 1},
    {kVga320x200x256, 320, 200, 256, 1},    {kVesa640x480x256, 640, 480, 256, 1},
    {kVesa1024x768x256, 1024, 768, 256, 1}, {kVesa640x480x24, 640, 480, 0, 3},
};

}  // namespace

// A VGA-like default for 256-colour displays: the 16 standard colours, a
// 6x6x6 colour cube, then a grey ramp.
std::array<uint8_t, 3> DefaultPaletteEntry(int index) {
  if (index < 16) {
    const Rgb6& c = kStandardPalette[index];
    return {c.red, c.green, c.blue};
  }
  if (index < 232) {
    int i = index - 16;
    // Steps 0 to 5 give 0, 12, 25, 37, 50 and 63. Index 196 has i = 180, so its steps are 5, 0, 0:
    // full red.
    auto level = [](int step) { return uint8_t(step * 63 / 5); };
    return {level(i / 36), level(i / 6 % 6), level(i % 6)};
  }
  auto grey = uint8_t((index - 232) * 63 / 23);
  return {grey, grey, grey};
}

const DisplayMode* FindDisplay(int16_t code) {
  for (const DisplayMode& mode : kDisplays) {
    if (mode.code == code) return &mode;
  }
  return nullptr;
}

uint32_t MaskPixel(const DisplayMode& mode, uint32_t value) {
  // Zero colours marks a 24-bit mode and must be tested first, or the modulo would divide by zero.
  // With 16 colours, 18 becomes 2.
  return mode.colours == 0 ? value & 0xFFFFFFu : value % mode.colours;
}

uint8_t SixBitToEight(uint8_t value) {
  // Adding 31 rounds to the nearest value: 42 gives 10741 / 63 = 170, and 63 gives 255.
  return uint8_t(((value & 63) * 255 + 31) / 63);
}

void VideoAdapter::Select(const DisplayMode& mode) {
  // Only the pointer is kept, so the mode must outlive its use here; the static entries
  // FindDisplay returns do.
  mode_ = &mode;
  memory_.assign(size_t(mode.width) * mode.height * mode.bytesPerPixel, 0);
  for (int i = 0; i < 256; ++i) palette_[i] = DefaultPaletteEntry(i);
  ++changes_;
}

void VideoAdapter::SetGraphics(bool on) {
  graphics_ = on;
  if (on) std::fill(memory_.begin(), memory_.end(), 0);
  ++changes_;
}

uint32_t VideoAdapter::Read(int x, int y) const {
  size_t at = (size_t(y) * mode_->width + x) * mode_->bytesPerPixel;
  if (mode_->bytesPerPixel == 1) return memory_[at];
  return memory_[at] | (memory_[at + 1] << 8) | (uint32_t(memory_[at + 2]) << 16);
}

void VideoAdapter::Write(int x, int y, uint32_t value, bool xorMode) {
  value = MaskPixel(*mode_, value);
  size_t at = (size_t(y) * mode_->width + x) * mode_->bytesPerPixel;
  for (int i = 0; i < mode_->bytesPerPixel; ++i) {
    // Lowest byte first, the order Read reassembles. XORing the same value twice restores the
    // pixel.
    auto byte = uint8_t(value >> (8 * i));
    memory_[at + i] = xorMode ? uint8_t(memory_[at + i] ^ byte) : byte;
  }
  ++changes_;
}

void VideoAdapter::SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
  palette_[index] = {uint8_t(red & 63), uint8_t(green & 63), uint8_t(blue & 63)};
  ++changes_;
}

Rgb8 VideoAdapter::Show(uint32_t value) const {
  if (mode_->colours == 0) {
    return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  }
  const auto& entry = palette_[MaskPixel(*mode_, value)];
  return {SixBitToEight(entry[0]), SixBitToEight(entry[1]), SixBitToEight(entry[2])};
}

void VideoAdapter::Render(std::vector<uint8_t>& rgb) const {
  rgb.resize(size_t(mode_->width) * mode_->height * 3);
  size_t out = 0;
  for (int y = 0; y < mode_->height; ++y) {
    for (int x = 0; x < mode_->width; ++x) {
      Rgb8 c = Show(Read(x, y));
      rgb[out++] = c.red;
      rgb[out++] = c.green;
      rgb[out++] = c.blue;
    }
  }
}

}  // namespace pc::gx
