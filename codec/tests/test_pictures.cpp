/*
 * Makes small pictures and encodes them as TGA and 6RN files with plain code of its own, so that
 * the codec is compared with pixel data it did not produce. WriteTga gathers the palette, turns
 * each pixel into file bytes in stored order and, for run-length types, packs them. ExpectedSixRn
 * takes only the header from the codec and writes the pixel data by hand. Pictures are held top
 * row first, and the file's row order is applied only while writing.
 */
#include "codec/tests/test_pictures.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/byte_order.h"
#include "codec/six_rn.h"

namespace korv::codec::testing {
namespace {

// Channel values that 5 bits widened to 8 give exactly, and their 5 bits.
constexpr uint8_t kFive[] = {0x00, 0x84, 0xFF};
// Widening repeats the top bits at the bottom: 16 becomes 16 << 3 | 16 >> 2 = 128 + 4 = 0x84.
constexpr uint8_t kFiveBits[] = {0, 16, 31};

uint32_t FiveBitsOf(uint8_t v) {
  for (int i = 0; i < 3; ++i) {
    if (kFive[i] == v) return kFiveBits[i];
  }
  // Any other value becomes 0 without notice, which is why 15- and 16-bit forms need a picture of
  // these three levels.
  return 0;
}

Bytes FilePixel(const TgaForm& f, const Rgb& c, const std::vector<Rgb>& palette) {
  // Masking with 7 drops the run-length bit, so types 9, 10 and 11 are handled as 1, 2 and 3.
  if ((f.type & 7) == 1) {
    // The 7 must match the first entry's index that WriteTga puts in the header: the third palette
    // colour is stored as index 9. With 8-bit indices that leaves room for 249 colours, 7 to 255.
    const uint16_t index =
        uint16_t(std::find(palette.begin(), palette.end(), c) - palette.begin() + 7);
    return f.depth == 8 ? Bytes{uint8_t(index)} : Bytes{uint8_t(index), uint8_t(index >> 8)};
  }
  // Grey keeps the red channel alone, so only a picture with equal channels comes back unchanged.
  if ((f.type & 7) == 3) return f.depth == 8 ? Bytes{c[0]} : Bytes{c[0], 0x80};
  if (f.depth == 15 || f.depth == 16) {
    // Blue sits in the low bits and red in the high ones. The top bit is set as well, and a reader
    // has to ignore it: red 0xFF, green 0x84, blue 0 gives 0x7C00 | 0x0200 | 0x8000 = 0xFE00.
    const uint32_t w = FiveBitsOf(c[2]) | FiveBitsOf(c[1]) << 5 | FiveBitsOf(c[0]) << 10 | 0x8000;
    return {uint8_t(w), uint8_t(w >> 8)};
  }
  Bytes b = {c[2], c[1], c[0]};
  if (f.depth == 32) b.push_back(f.alpha);
  return b;
}

// Repeats where pixels repeat, raw packets between.
Bytes Packed(const std::vector<Bytes>& pixels) {
  Bytes out;
  for (size_t i = 0; i < pixels.size();) {
    size_t same = 1;
    while (i + same < pixels.size() && same < 128 && pixels[i + same] == pixels[i]) ++same;
    if (same >= 2) {
      // The low seven bits hold the count less one: three equal pixels give 0x82, and the limit of
      // 128 gives 0xFF.
      out.push_back(uint8_t(0x80 | (same - 1)));
      out.insert(out.end(), pixels[i].begin(), pixels[i].end());
      i += same;
      continue;
    }
    size_t raw = 1;
    // A raw packet stops before a pixel that equals its successor, leaving the pair to a repeat
    // packet. For A B C C the raw packet takes A and B, then C is written as a repeat of two. The
    // last pixel has no successor and is taken raw.
    while (i + raw < pixels.size() && raw < 128 &&
           (i + raw + 1 >= pixels.size() || pixels[i + raw] != pixels[i + raw + 1])) {
      ++raw;
    }
    out.push_back(uint8_t(raw - 1));
    for (size_t k = 0; k < raw; ++k)
      out.insert(out.end(), pixels[i + k].begin(), pixels[i + k].end());
    i += raw;
  }
  return out;
}

}  // namespace

// The same seed gives the same picture on each run. `colours` must not be 0, as it is a divisor;
// up to 256, green alone keeps the colours distinct.
Picture RandomPicture(uint32_t width, uint32_t height, uint32_t seed, uint32_t colours) {
  std::mt19937 random(seed);
  Picture p{width, height, {}};
  for (uint32_t i = 0; i < width * height; ++i) {
    const uint32_t r = random() % colours;
    p.pixels.push_back({uint8_t(r * 70), uint8_t(255 - r), uint8_t(r & 1)});
  }
  return p;
}

std::vector<Rgb> Palette(const Picture& p) {
  std::vector<Rgb> palette;
  for (const Rgb& c : p.pixels) {
    if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  }
  return palette;
}

Picture Levels(bool grey) {
  Picture p{5, 3, {}};
  for (uint32_t i = 0; i < 15; ++i) {
    // The three divisors make all 15 colours differ, so a colour map of this picture has 15
    // entries.
    const uint8_t r = kFive[i % 3], g = kFive[(i / 3) % 3], b = kFive[(i / 2) % 3];
    p.pixels.push_back(grey ? Rgb{r, r, r} : Rgb{r, g, b});
  }
  return p;
}

Bytes WriteTga(const Picture& p, const TgaForm& f) {
  const bool mapped = (f.type & 7) == 1 || f.withMap;
  const std::vector<Rgb> palette = mapped ? Palette(p) : std::vector<Rgb>{};
  Bytes t(18, 0);
  // An upper bound: ID, map, and for each pixel at most four bytes and a packet byte.
  t.reserve(18 + 3 + 3 * palette.size() + 5 * p.pixels.size());
  t[0] = 3;  // an image ID to skip
  t[1] = mapped ? 1 : 0;
  t[2] = f.type;
  if (mapped) {
    WriteLe16(&t[3], 7);  // the first entry's index
    WriteLe16(&t[5], uint16_t(palette.size()));
    t[7] = 24;
  }
  WriteLe16(&t[12], uint16_t(p.width));
  WriteLe16(&t[14], uint16_t(p.height));
  t[16] = f.depth;
  t[17] = uint8_t((f.topFirst ? 0x20 : 0) | (f.rightToLeft ? 0x10 : 0));
  t.insert(t.end(), {'i', 'd', '!'});
  if (mapped) {
    for (const Rgb& c : palette) t.insert(t.end(), {c[2], c[1], c[0]});
  }
  std::vector<Bytes> pixels;
  for (uint32_t k = 0; k < p.height; ++k) {
    // Without topFirst the bottom row is stored first: in a picture of 3 rows, k = 0 takes row 2.
    const uint32_t y = f.topFirst ? k : p.height - 1 - k;
    for (uint32_t j = 0; j < p.width; ++j) {
      const uint32_t x = f.rightToLeft ? p.width - 1 - j : j;
      pixels.push_back(FilePixel(f, p.At(x, y), palette));
    }
  }
  if (f.type & 8) {
    const Bytes packed = Packed(pixels);
    t.insert(t.end(), packed.begin(), packed.end());
  } else {
    for (const Bytes& b : pixels) t.insert(t.end(), b.begin(), b.end());
  }
  return t;
}

const std::vector<TgaKind>& EveryTgaKind() {
  static const std::vector<TgaKind> kinds = {
      {"true colour 24 bits", {2, 24}},
      {"true colour 32 bits, top first", {2, 32, true}},
      {"true colour 24 bits, right to left", {2, 24, false, true}},
      {"true colour 24 bits with a colour map", {2, 24, false, false, true}},
      {"true colour 16 bits", {2, 16}},
      {"true colour 15 bits, top first", {2, 15, true}},
      {"colour-mapped, 8-bit indices", {1, 8}},
      {"colour-mapped, 16-bit indices, top first", {1, 16, true}},
      {"grey", {3, 8}, true},
      {"grey with alpha", {3, 16}, true},
      {"run-length true colour 24 bits", {10, 24}},
      {"run-length true colour 32 bits, top first", {10, 32, true}},
      {"run-length true colour 16 bits, right to left", {10, 16, false, true}},
      {"run-length colour-mapped", {9, 8}},
      {"run-length grey, top first", {11, 8, true}, true},
  };
  return kinds;
}

Bytes MakeSixRn(uint16_t width, uint16_t height, uint8_t layout, const Bytes& data) {
  // MakeHeader takes the height first, the reverse of this function's own order.
  auto header = six_rn::MakeHeader(height, width, layout);
  Bytes file(header.size() + data.size());
  std::copy(header.begin(), header.end(), file.begin());
  std::copy(data.begin(), data.end(), file.begin() + long(header.size()));
  return file;
}

Bytes Records(const std::vector<ColourRun>& runs) {
  Bytes data;
  for (const ColourRun& r : runs) {
    uint8_t record[six_rn::kRecordSize];
    six_rn::WriteRecord(record, {r.red, r.green, r.blue, six_rn::kAlpha, r.count});
    data.insert(data.end(), record, record + six_rn::kRecordSize);
  }
  return data;
}

Bytes ExpectedSixRn(const Picture& p, bool encoded) {
  Bytes f =
      MakeSixRn(uint16_t(p.width), uint16_t(p.height), encoded ? six_rn::kEncoded : six_rn::kPlain);
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width;) {
      const Rgb c = p.At(x, y);
      // A plain file keeps the run at 1 and writes four bytes a pixel. An encoded one looks ahead
      // within the row only, so no record crosses a row end; a run of 700 ends in the bytes 0xBC
      // 0x02.
      uint32_t run = 1;
      while (encoded && x + run < p.width && p.At(x + run, y) == c) ++run;
      f.insert(f.end(), {c[0], c[1], c[2], 255});
      if (encoded) f.insert(f.end(), {uint8_t(run), uint8_t(run >> 8)});
      x += run;
    }
  }
  return f;
}

Bytes RgbBytes(const Picture& p) {
  Bytes rgb;
  for (const Rgb& c : p.pixels) rgb.insert(rgb.end(), c.begin(), c.end());
  return rgb;
}

Picture FromRgb(uint32_t width, uint32_t height, const Bytes& rgb) {
  Picture p{width, height, {}};
  // One or two bytes left over at the end make no pixel and are dropped.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    p.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return p;
}

std::string TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("codec-test-" + std::to_string(getpid()) + "-" + name);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace korv::codec::testing
