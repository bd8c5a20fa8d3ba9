// The TrueType tables ttf2kq needs: the table directory, head, cmap, loca,
// hhea and hmtx, and where each glyph's outline lies in glyf. Every read
// stays inside its table and the file; a fault is returned as the error the
// program ends with (its message and exit code, as files.h gives them).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/expected.h"

namespace ttf2kq {

struct TableEntry {
  uint64_t offset = 0;
  uint64_t length = 0;
  uint64_t End() const { return offset + length; }
};

struct FontTables {
  uint16_t numberOfTables = 0;
  int16_t indexToLocFormat = 0;  // 0 short loca offsets, anything else long
  // Glyph number by character code; 0 (the missing-character glyph) where
  // the font maps nothing.
  std::array<uint16_t, 256> characterMap{};
  // The largest glyph number the cmap produced, compared as signed 16-bit.
  uint16_t highestGlyph = 0;
  // Offsets into glyf of glyphs 0 to highestGlyph + 1: a glyph's outline
  // ends where the next one's begins.
  std::vector<uint32_t> glyphOffsets;
  uint16_t numberOfHMetrics = 0;
  std::vector<uint16_t> advanceWidths;  // glyphs 0 to highestGlyph
};

// The directory entry of `tag`; the missing-table error with `missingCode`
// when the font has none.
korv::Expected<TableEntry> LookUpTable(const FontTables& font, const char* tag, int missingCode);

// Offset table, head, cmap, loca, hhea and hmtx, in that order; the first
// fault stops the reading.
korv::Status ReadFontTables(FontTables& font);

// The glyf bytes of `glyph`'s outline, cut at the end of glyf and of the
// file; empty for a glyph without outline (its offset equals the next).
korv::Expected<std::span<const uint8_t>> GlyphData(const FontTables& font, uint16_t glyph);

}  // namespace ttf2kq
