// Pictures and files for the codec's tests, built from first principles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korv::codec::testing {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;

// A picture, row 0 at the top.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
  bool operator==(const Picture&) const = default;
};

// Few colours, so runs of every length occur; `colours` 1 makes one colour.
Picture RandomPicture(uint32_t width, uint32_t height, uint32_t seed, uint32_t colours = 3);

// The forms of TGA files today's tools write.
struct TgaForm {
  uint8_t type = 2;
  uint8_t depth = 24;
  bool topFirst = false, rightToLeft = false;
  bool withMap = false;  // true colour with a colour map the reader skips
  uint8_t alpha = 0x11;  // the fourth byte at 32 bits
};
// The picture as a TGA of `form`, with a 3-byte image ID; run-length
// packets run on across row ends. Colour-mapped and 15/16-bit forms need
// a picture of Levels' values.
Bytes WriteTga(const Picture& p, const TgaForm& form);
// Every kind of TGA the codec reads, each a form of Levels(grey).
struct TgaKind {
  const char* what;
  TgaForm form;
  bool grey = false;
};
const std::vector<TgaKind>& EveryTgaKind();
// 5 x 3, three levels a channel, which every depth holds exactly.
Picture Levels(bool grey);
// The colours of p in the order they first occur: the colour map WriteTga
// writes for a colour-mapped form.
std::vector<Rgb> Palette(const Picture& p);

// A 6RN file: the writers' header, then `data`.
Bytes MakeSixRn(uint16_t width, uint16_t height, uint8_t layout, const Bytes& data = {});
struct ColourRun {
  uint8_t red, green, blue;
  uint16_t count;
};
// Encoded data of runs, alpha 255.
Bytes Records(const std::vector<ColourRun>& runs);
// The 6RN of p, run by run as the format describes it.
Bytes ExpectedSixRn(const Picture& p, bool encoded);

// RGB rows of p, top first, 3 bytes a pixel.
Bytes RgbBytes(const Picture& p);
Picture FromRgb(uint32_t width, uint32_t height, const Bytes& rgb);

std::string TempPath(const std::string& name);  // in the temporary folder, unique to the process
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace korv::codec::testing
