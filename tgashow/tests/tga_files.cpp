/*
 * Builds TGA files in memory from a TgaPicture, writes and reads them on disk, and works out the
 * pixels a board should show for them. EncodeTga lays out the header and data and passes
 * run-length types through RleEncode; RandomPixels supplies data in which both packet kinds occur.
 * BoardPixel does its own conversion arithmetic, so a test can hold the loader's result against a
 * second calculation.
 */
#include "tgashow/tests/tga_files.h"

#include <stdlib.h>

#include <fstream>

namespace tgashow_test {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// a and b count pixels, not bytes.
bool SamePixel(const std::vector<uint8_t>& pixels, size_t a, size_t b, int size) {
  for (int i = 0; i < size; ++i) {
    if (pixels[a * size + i] != pixels[b * size + i]) return false;
  }
  return true;
}

// The + 2 makes the average round up: 10, 20 and 40 sum to 70 and give 24.
unsigned Grey(unsigned b, unsigned g, unsigned r) {
  return (b + g + r + 2) / 3;
}

}  // namespace

// Rows are unknown here, so packets may run on from one row to the next. For pixels A B C C the
// output is a raw packet 0x01 A B, then a run packet 0x81 C.
std::vector<uint8_t> RleEncode(const std::vector<uint8_t>& pixels, int size) {
  std::vector<uint8_t> out;
  const size_t count = pixels.size() / size;
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && SamePixel(pixels, i, i + run, size)) ++run;
    if (run >= 2) {
      // The low seven bits hold the length less one, which is why a run stops at 128.
      out.push_back(uint8_t(0x80 | (run - 1)));
      out.insert(out.end(), pixels.begin() + i * size, pixels.begin() + (i + 1) * size);
      i += run;
      continue;
    }
    size_t raw = 1;
    // The raw packet ends just before a pixel that equals its successor, leaving that pair to
    // start a run.
    while (i + raw < count && raw < 128 &&
           !(i + raw + 1 < count && SamePixel(pixels, i + raw, i + raw + 1, size)))
      ++raw;
    out.push_back(uint8_t(raw - 1));
    out.insert(out.end(), pixels.begin() + i * size, pixels.begin() + (i + raw) * size);
    i += raw;
  }
  return out;
}

std::vector<uint8_t> EncodeTga(const TgaPicture& s) {
  std::vector<uint8_t> out;
  // The length field is one byte, so an ID may have at most 255 bytes.
  out.push_back(uint8_t(s.id.size()));
  out.push_back(s.colorMapType);
  out.push_back(s.imageType);
  Put16(out, s.colorMapFirst);
  Put16(out, s.colorMapLength);
  out.push_back(s.colorMapEntryBits);
  Put16(out, s.xOrigin);
  Put16(out, s.yOrigin);
  Put16(out, s.width);
  Put16(out, s.height);
  out.push_back(s.pixelDepth);
  out.push_back(s.descriptor);
  out.insert(out.end(), s.id.begin(), s.id.end());
  out.insert(out.end(), s.colorMap.begin(), s.colorMap.end());
  if (s.imageType >= 9) {
    // Rounding up gives 15-bit pixels two bytes.
    std::vector<uint8_t> packets = RleEncode(s.pixels, (s.pixelDepth + 7) / 8);
    out.insert(out.end(), packets.begin(), packets.end());
  } else {
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  }
  return out;
}

std::vector<uint8_t> RandomPixels(std::mt19937& random, int count, int size) {
  std::vector<uint8_t> pixels;
  std::uniform_int_distribution<int> byte(0, 255), runLength(1, 300), kind(0, 2);
  while (int(pixels.size()) < count * size) {
    std::vector<uint8_t> pixel(size_t(size), 0);
    for (uint8_t& b : pixel) b = uint8_t(byte(random));
    // About one pixel in three starts a run of up to 300, longer than the 128 a packet can hold,
    // so long runs get split.
    int repeat = kind(random) == 0 ? runLength(random) : 1;
    for (int r = 0; r < repeat && int(pixels.size()) < count * size; ++r)
      pixels.insert(pixels.end(), pixel.begin(), pixel.end());
  }
  return pixels;
}

std::vector<uint8_t> BoardPixel(const uint8_t* p, int fileBytes, int boardDepth) {
  // The file pixel as blue, green, red (8 bits each) and, for 16-bit data,
  // its 5-bit fields.
  unsigned b, g, r, a = 0, b5, g5, r5;
  switch (fileBytes) {
    case 1:
      b = g = r = p[0];
      b5 = g5 = r5 = p[0] >> 3;
      break;
    case 2: {
      unsigned word = p[0] | (p[1] << 8);
      b5 = word & 31, g5 = (word >> 5) & 31, r5 = (word >> 10) & 31;
      b = b5 << 3, g = g5 << 3, r = r5 << 3;
      a = (word & 0x8000) ? 0x80 : 0;
      break;
    }
    default:
      b = p[0], g = p[1], r = p[2];
      a = fileBytes == 4 ? p[3] : 0;
      b5 = b >> 3, g5 = g >> 3, r5 = r >> 3;
      break;
  }
  switch (boardDepth) {
    case 8:
      if (fileBytes == 1) return {p[0]};
      // 16-bit pixels are averaged on their 5-bit fields and scaled afterwards, which can differ
      // from averaging the widened bytes.
      if (fileBytes == 2) return {uint8_t(Grey(b5, g5, r5) << 3)};
      return {uint8_t(Grey(b, g, r))};
    case 16: {
      if (fileBytes == 2) return {p[0], p[1]};
      unsigned word = b5 | (g5 << 5) | (r5 << 10);
      if (fileBytes == 4 && (a & 0x80)) word |= 0x8000;
      return {uint8_t(word), uint8_t(word >> 8)};
    }
    default: {
      // A 24-bit board shows 0xFF in the fourth byte; a 32-bit board takes it from a 4-byte file
      // pixel and otherwise shows 0.
      uint8_t fourth = boardDepth == 24 ? 0xFF : fileBytes == 4 ? uint8_t(a) : 0;
      return {uint8_t(b), uint8_t(g), uint8_t(r), fourth};
    }
  }
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  // Opening at the end makes tellg give the size. A file that cannot be opened yields an empty
  // vector.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

std::string MakeTempDir() {
  // mkdtemp replaces the X characters in place, so it needs a writable string.
  std::string pattern = "/tmp/tgashow_XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

}  // namespace tgashow_test
