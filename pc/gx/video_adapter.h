// The display adapter behind the kit: the table of displays, the video
// memory of the selected one, its colour palette (256 entries of 6 bits,
// the first 16 used by 16-colour displays) and the text/graphics switch.
// The video memory is the truth; screens only show it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc::gx {

struct DisplayMode {
  int16_t code;
  int16_t width;
  int16_t height;
  uint16_t colours;       // 16, 256, or 0 for 24-bit
  uint8_t bytesPerPixel;  // 1, or 3 for 24-bit
};

// The display of a kit code, or nullptr for a code the kit does not know.
const DisplayMode* FindDisplay(int16_t code);

// Entry `index` of the palette 256-colour displays start with (6-bit values).
std::array<uint8_t, 3> DefaultPaletteEntry(int index);

// A pixel value kept to what the display can hold.
uint32_t MaskPixel(const DisplayMode& mode, uint32_t value);

struct Rgb8 {
  uint8_t red = 0, green = 0, blue = 0;
};
uint8_t SixBitToEight(uint8_t value);

class VideoAdapter {
 public:
  // Selects a display: fresh video memory (black), the default palette.
  void Select(const DisplayMode& mode);
  const DisplayMode* mode() const { return mode_; }

  void SetGraphics(bool on);  // switching graphics on clears video memory
  bool graphics() const { return graphics_; }

  // In-screen coordinates only; callers clip.
  uint32_t Read(int x, int y) const;
  void Write(int x, int y, uint32_t value, bool xorMode);

  void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
  // The colour a pixel value shows on the monitor. 24-bit pixels show video
  // memory bytes 0, 1, 2 as blue, green, red.
  Rgb8 Show(uint32_t value) const;
  // The whole picture as the monitor shows it, 3 bytes (r, g, b) a pixel.
  void Render(std::vector<uint8_t>& rgb) const;

  // A change counter screens use to see whether there is something new.
  uint64_t changes() const { return changes_; }

 private:
  const DisplayMode* mode_ = nullptr;
  bool graphics_ = false;
  std::vector<uint8_t> memory_;
  std::array<std::array<uint8_t, 3>, 256> palette_{};
  uint64_t changes_ = 0;
};

}  // namespace pc::gx
