/*
 * Assembles small TrueType fonts in memory for tests. The glyph and cmap helpers produce table
 * bytes, and TestFont::Build derives the tables that depend on the glyphs, applies replacements
 * and removals, and lays out the directory and data. Checksums and binary-search fields stay zero,
 * so the result suits readers that ignore them.
 */
#include "ttf2kq/tests/font_builder.h"

#include <algorithm>

namespace ttf2kq::testing {

// Writes only the low 16 bits, high byte first, so a negative number cast to uint16_t keeps its
// two's complement form: -2 goes out as FF FE.
void Put16(Bytes& bytes, uint32_t value) {
  bytes.push_back(uint8_t(value >> 8));
  bytes.push_back(uint8_t(value));
}

void Put32(Bytes& bytes, uint32_t value) {
  Put16(bytes, value >> 16);
  Put16(bytes, value & 0xFFFF);
}

namespace {

// Flag bits and the delta bytes of one coordinate.
void EncodeDelta(int delta, uint8_t shortFlag, uint8_t sameFlag, uint8_t& flag, Bytes& out) {
  // A zero delta takes no bytes, only the "same" flag. In the short form that flag is the sign: 10
  // sets both flags and writes 0A, -4 sets the short flag alone and writes 04. A delta of 300 sets
  // neither and writes 01 2C.
  if (delta == 0) {
    flag |= sameFlag;
  } else if (delta > -256 && delta < 256) {
    flag |= shortFlag;
    if (delta > 0) flag |= sameFlag;
    out.push_back(uint8_t(delta > 0 ? delta : -delta));
  } else {
    Put16(out, uint16_t(delta));
  }
}

}  // namespace

Bytes SimpleGlyph(const std::vector<Contour>& contours) {
  // Opposite extremes let the first point set all four values. Without any points they go into the
  // box as they are.
  int xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
  for (const Contour& contour : contours) {
    for (const FontPoint& p : contour) {
      xMin = std::min(xMin, p.x);
      yMin = std::min(yMin, p.y);
      xMax = std::max(xMax, p.x);
      yMax = std::max(yMax, p.y);
    }
  }
  Bytes glyph;
  Put16(glyph, uint16_t(contours.size()));
  for (int value : {xMin, yMin, xMax, yMax}) Put16(glyph, uint16_t(value));
  int end = -1;
  for (const Contour& contour : contours) {
    // Ends are inclusive point indexes, hence the start at -1: contours of 4 and 3 points give 3
    // and 6. An empty contour after another repeats the previous end, which ConvertGlyph refuses.
    end += int(contour.size());
    Put16(glyph, uint16_t(end));
  }
  Put16(glyph, 2);  // two instruction bytes, skipped by the reader
  glyph.push_back(0xB0);
  glyph.push_back(0x01);
  // Kept apart because the glyph holds all flags, then all x bytes, then all y bytes. The running
  // x and y are not reset between contours, as the deltas continue across them.
  Bytes flags, xs, ys;
  int x = 0, y = 0;
  for (const Contour& contour : contours) {
    for (const FontPoint& p : contour) {
      uint8_t flag = p.onCurve ? 0x01 : 0x00;
      // The bits are those glyph.cpp tests for. The repeat flag is not used here, so each point
      // has its own flag byte.
      EncodeDelta(p.x - x, 0x02, 0x10, flag, xs);
      EncodeDelta(p.y - y, 0x04, 0x20, flag, ys);
      flags.push_back(flag);
      x = p.x;
      y = p.y;
    }
  }
  glyph.insert(glyph.end(), flags.begin(), flags.end());
  glyph.insert(glyph.end(), xs.begin(), xs.end());
  glyph.insert(glyph.end(), ys.begin(), ys.end());
  return glyph;
}

// Goes up, right and down from the lower left corner: 10, 0, 20 gives (10,0), (10,20), (30,20),
// (30,0). The closing side is implied.
Bytes SquareGlyph(int x, int y, int side) {
  return SimpleGlyph({{{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}}});
}

Bytes CompositeGlyph(uint16_t component) {
  Bytes glyph;
  // A contour count of -1, for which ConvertGlyph returns kCompositeGlyph.
  Put16(glyph, 0xFFFF);
  for (int value : {0, 0, 100, 100}) Put16(glyph, uint16_t(value));
  Put16(glyph, 0x0002);  // ARGS_ARE_XY_VALUES, byte arguments
  Put16(glyph, component);
  glyph.push_back(0);
  glyph.push_back(0);
  return glyph;
}

Bytes Format0Cmap(const std::vector<uint8_t>& glyphByCode) {
  Bytes table;
  Put16(table, 0);
  // The length covers three header words and 256 one-byte entries. The vector needs an entry for
  // each code, since at() throws on a shorter one.
  Put16(table, 262);
  Put16(table, 0);
  for (int code = 0; code < 256; ++code) table.push_back(glyphByCode.at(code));
  return table;
}

Bytes Format4Cmap(const std::vector<Segment>& given) {
  std::vector<Segment> segments = given;
  // Format 4 has to end with a segment for 0xFFFF; the delta of 1 wraps that code to glyph 0.
  // Segments are not sorted here, so callers pass them in rising order.
  segments.push_back({0xFFFF, 0xFFFF, 1, {}});
  uint16_t segCountX2 = uint16_t(2 * segments.size());
  Bytes ends, starts, deltas, ranges, ids;
  for (size_t s = 0; s < segments.size(); ++s) {
    Put16(ends, segments[s].end);
    Put16(starts, segments[s].start);
    Put16(deltas, uint16_t(segments[s].idDelta));
  }
  // Range offsets count bytes from their own word. If the only given segment has ids, its offset
  // is 2 * (2 - 0) + 0 = 4, stepping over its own word and the closing segment's. ids.size() is
  // already in bytes and is not doubled.
  for (size_t s = 0; s < segments.size(); ++s) {
    if (segments[s].glyphIds.empty()) {
      Put16(ranges, 0);
      continue;
    }
    // From this segment's idRangeOffset word to its first glyph id.
    Put16(ranges, uint16_t(2 * (segments.size() - s) + ids.size()));
    for (uint16_t id : segments[s].glyphIds) Put16(ids, id);
  }
  Bytes table;
  Put16(table, 4);
  // The 16 bytes are seven header words and the padding word after the ends; each of the four
  // arrays takes segCountX2 bytes.
  Put16(table, uint16_t(16 + 4 * segCountX2 + ids.size()));
  Put16(table, 0);
  Put16(table, segCountX2);
  Put16(table, 0);
  Put16(table, 0);
  Put16(table, 0);
  table.insert(table.end(), ends.begin(), ends.end());
  Put16(table, 0);
  for (const Bytes* part : {&starts, &deltas, &ranges, &ids}) {
    table.insert(table.end(), part->begin(), part->end());
  }
  return table;
}

Bytes Format6Cmap(uint16_t firstCode, const std::vector<uint16_t>& glyphs) {
  Bytes table;
  Put16(table, 6);
  Put16(table, uint16_t(10 + 2 * glyphs.size()));
  Put16(table, 0);
  Put16(table, firstCode);
  Put16(table, uint16_t(glyphs.size()));
  for (uint16_t glyph : glyphs) Put16(table, glyph);
  return table;
}

Bytes CmapTable(const std::vector<Bytes>& subtables) {
  Bytes table;
  Put16(table, 0);
  Put16(table, uint16_t(subtables.size()));
  // Offsets count from the start of the cmap table, past 4 header bytes and 8 per record, so the
  // first of two subtables lies at 20.
  uint32_t offset = uint32_t(4 + 8 * subtables.size());
  for (const Bytes& subtable : subtables) {
    Put16(table, 3);
    Put16(table, 1);
    Put32(table, offset);
    offset += uint32_t(subtable.size());
  }
  for (const Bytes& subtable : subtables)
    table.insert(table.end(), subtable.begin(), subtable.end());
  return table;
}

Bytes TestFont::Build() const {
  std::map<std::string, Bytes> tables;

  Bytes head(54, 0);
  head[3] = 1;  // version 1.0
  head[12] = 0x5F, head[13] = 0x0F, head[14] = 0x3C, head[15] = 0xF5;
  head[18] = 0x08;  // 2048 units per em
  // The low byte of the field that tells readers whether loca holds 32-bit byte offsets or 16-bit
  // offsets halved.
  head[51] = longLoca ? 1 : 0;
  tables["head"] = head;
  tables["cmap"] = cmap;

  Bytes glyf, loca;
  for (const Bytes& glyph : glyphs) {
    longLoca ? Put32(loca, uint32_t(glyf.size())) : Put16(loca, uint32_t(glyf.size() / 2));
    glyf.insert(glyf.end(), glyph.begin(), glyph.end());
    if (glyf.size() % 2) glyf.push_back(0);  // short offsets count words
  }
  // One entry more than there are glyphs, because a glyph's length is the distance to the next
  // entry. An empty glyph shows as two equal entries.
  longLoca ? Put32(loca, uint32_t(glyf.size())) : Put16(loca, uint32_t(glyf.size() / 2));
  tables["glyf"] = glyf;
  tables["loca"] = loca;

  // Zero means one full metric per glyph. A smaller count leaves later glyphs with a bearing only
  // and ignores their advanceWidths; a larger one makes hhea promise more than hmtx holds.
  uint16_t metrics = numberOfHMetrics ? numberOfHMetrics : uint16_t(glyphs.size());
  Bytes hhea(36, 0);
  hhea[1] = 1;
  hhea[34] = uint8_t(metrics >> 8);
  hhea[35] = uint8_t(metrics);
  tables["hhea"] = hhea;
  Bytes hmtx;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    uint16_t advance = g < advanceWidths.size() ? advanceWidths[g] : 1000;
    if (g < metrics) {
      Put16(hmtx, advance);
      Put16(hmtx, 0);
    } else {
      Put16(hmtx, 0);  // a left side bearing only
    }
  }
  tables["hmtx"] = hmtx;

  // Removal comes last, so a tag in both lists ends up missing. Tables derived from a replaced one
  // are not rebuilt.
  for (const auto& [tag, bytes] : replacedTables) tables[tag] = bytes;
  for (const std::string& tag : missingTables) tables.erase(tag);

  Bytes font;
  Put32(font, 0x00010000);
  Put16(font, uint16_t(tables.size()));
  Put16(font, 0);
  Put16(font, 0);
  Put16(font, 0);
  uint32_t offset = uint32_t(12 + 16 * tables.size());
  Bytes data;
  // The map iterates in tag order, which is the order the table directory requires. Tags must have
  // four characters to keep each record at 16 bytes.
  for (const auto& [tag, bytes] : tables) {
    font.insert(font.end(), tag.begin(), tag.end());
    Put32(font, 0);
    // A glyfOffset of 0 or more changes only the directory record; the glyf bytes stay in their
    // usual place.
    Put32(font,
          tag == "glyf" && glyfOffset >= 0 ? uint32_t(glyfOffset) : offset + uint32_t(data.size()));
    Put32(font, uint32_t(bytes.size()));
    data.insert(data.end(), bytes.begin(), bytes.end());
    while (data.size() % 4) data.push_back(0);
  }
  font.insert(font.end(), data.begin(), data.end());
  return font;
}

// Space (32) maps to glyph 3, 'A' (65) to 36 and '~' (126) to 97; other codes get glyph 0.
std::vector<uint8_t> AsciiMinus29() {
  std::vector<uint8_t> map(256, 0);
  for (int code = 32; code <= 126; ++code) map[code] = uint8_t(code - 29);
  return map;
}

// Size and advance identify each glyph: 'A', glyph 36, has side 82 and advance 172. Even values
// halve without rounding. Covering every mapped code takes a count of at least 98.
TestFont SquaresFont(int count) {
  TestFont font;
  for (int g = 0; g < count; ++g) {
    font.glyphs.push_back(SquareGlyph(10, 0, 10 + 2 * g));
    font.advanceWidths.push_back(uint16_t(100 + 2 * g));
  }
  font.cmap = CmapTable({Format0Cmap(AsciiMinus29())});
  return font;
}

}  // namespace ttf2kq::testing
