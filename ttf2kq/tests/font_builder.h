// Builds small TrueType fonts in memory: the tables ttf2kq reads, with
// simple glyphs encoded through every kind of coordinate delta, composite
// and empty glyphs, and room to leave out or damage any table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ttf2kq::testing {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& bytes, uint32_t value);
void Put32(Bytes& bytes, uint32_t value);

struct FontPoint {
  int x = 0;
  int y = 0;
  bool onCurve = true;
};
using Contour = std::vector<FontPoint>;

// A simple glyph; each delta is written the shortest way (same value,
// one byte with its sign in the flag, or 16 bits).
Bytes SimpleGlyph(const std::vector<Contour>& contours);
// A square with its lower left corner at (x, y).
Bytes SquareGlyph(int x, int y, int side);
// A composite glyph of one component, glyph `component`.
Bytes CompositeGlyph(uint16_t component);

Bytes Format0Cmap(const std::vector<uint8_t>& glyphByCode);  // 256 entries
struct Segment {
  uint16_t start = 0;
  uint16_t end = 0;
  int16_t idDelta = 0;
  std::vector<uint16_t> glyphIds;  // empty: idRangeOffset 0
};
// A format 4 subtable; the closing 0xFFFF segment is added.
Bytes Format4Cmap(const std::vector<Segment>& segments);
Bytes Format6Cmap(uint16_t firstCode, const std::vector<uint16_t>& glyphs);
// A cmap table of the given subtables (platform 3, encoding 1 each).
Bytes CmapTable(const std::vector<Bytes>& subtables);

struct TestFont {
  std::vector<Bytes> glyphs;            // glyph data by glyph number; empty = no outline
  std::vector<uint16_t> advanceWidths;  // per glyph
  uint16_t numberOfHMetrics = 0;        // 0: one per glyph
  Bytes cmap;
  bool longLoca = false;
  // Tables added as given, replacing the built one of the same tag.
  std::map<std::string, Bytes> replacedTables;
  // Tables left out.
  std::vector<std::string> missingTables;
  // The directory offset of glyf, when it must point somewhere else.
  int64_t glyfOffset = -1;

  Bytes Build() const;
};

// A font of `count` squares, glyph g of side 10 + 2g (so a record's word
// 10, half the width, is 5 + g); the cmap maps each printable ASCII code c
// to glyph c - 29 ("A" to 36) through one format 0 subtable.
TestFont SquaresFont(int count = 100);
std::vector<uint8_t> AsciiMinus29();

}  // namespace ttf2kq::testing
