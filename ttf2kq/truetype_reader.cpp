/*
 * Loads the parts of a TrueType font that the conversion needs into a FontTables and then hands
 * out the data of single glyphs. ReadFontTables runs the table readers in a fixed order, because
 * later ones use what earlier ones stored: head gives the offset format for loca, cmap the highest
 * glyph that sizes loca and hmtx, and hhea the number of metrics in hmtx. The readers find their
 * tables through LookUpTable and pass the table's end to the input functions as a limit. The first
 * error ends the loading. GlyphData relies on the offsets and must come after a successful load.
 */
#include "ttf2kq/truetype_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "ttf2kq/files.h"

namespace ttf2kq {
namespace {

constexpr uint64_t kOffsetTableSize = 12;
constexpr uint64_t kDirectoryEntrySize = 16;
constexpr uint64_t kHeadSize = 54;
constexpr uint64_t kHheaSize = 36;
constexpr uint8_t kHeadMagic[4] = {0x5F, 0x0F, 0x3C, 0xF5};
constexpr int kLastTableCode = 127;  // format 4 fills the map up to here

int16_t Signed(uint16_t value) {
  return static_cast<int16_t>(value);
}

// The comparison is signed, so a glyph from 32768 up counts as negative and cannot raise the
// value. This bounds the arrays sized from it to 32769 entries.
void TakeHighest(FontTables& font, uint16_t glyph) {
  if (Signed(glyph) > Signed(font.highestGlyph)) font.highestGlyph = glyph;
}

korv::Status ReadHead(FontTables& font) {
  korv::Expected<TableEntry> head = LookUpTable(font, "head", kMissingHead);
  if (!head) return head.GetError();
  korv::Expected<const uint8_t*> bytes = ReadInput(head->offset, kHeadSize, head->End());
  if (!bytes) return bytes.GetError();
  if (memcmp(*bytes + 12, kHeadMagic, sizeof kHeadMagic) != 0) return FixedError(kBadMagic);
  // Zero selects 16-bit entries in loca, and ReadLoca takes any other value as 32-bit.
  font.indexToLocFormat = Signed(korv::ReadBe16(*bytes + 50));
  return {};
}

// The glyph bytes follow a 6-byte header, one for each code. All 256 map entries are filled here,
// while format 4 fills only 1 to 127.
korv::Status ReadFormat0(FontTables& font, uint64_t subtable, uint64_t cmapEnd) {
  korv::Expected<const uint8_t*> glyphs = ReadInput(subtable + 6, 256, cmapEnd);
  if (!glyphs) return glyphs.GetError();
  for (int code = 0; code < 256; ++code) {
    font.characterMap[code] = (*glyphs)[code];
    TakeHighest(font, (*glyphs)[code]);
  }
  return {};
}

// Codes -32768 to 32767 (format 4 compares them as signed), each handed out
// once: a code that two segments cover takes the first one's glyph, as in a
// lookup that searches the segments in order. Sound fonts never overlap
// segments; for crafted ones this keeps the work to 65536 codes in all.
class CodesNotTaken {
 public:
  // A slot that points to itself is free. The extra slot at the end is never taken, so a search
  // always stops there at the latest.
  CodesNotTaken() : next_(kCodes + 1) {
    for (int i = 0; i <= kCodes; ++i) next_[i] = i;
  }
  // The first code not yet taken at or after `code`.
  int From(int code) { return Find(code + kOffset) - kOffset; }
  // The next slot may be taken too; Find then follows the links further. With 65 and 66 taken,
  // From(65) gives 67.
  void Take(int code) { next_[code + kOffset] = code + kOffset + 1; }

 private:
  static constexpr int kCodes = 65536;
  static constexpr int kOffset = 32768;
  int Find(int i) {
    while (next_[i] != i) {
      next_[i] = next_[next_[i]];  // halves the path for the next search
      i = next_[i];
    }
    return i;
  }
  std::vector<int> next_;  // kCodes is the end: every code taken
};

korv::Status ReadFormat4(FontTables& font, uint64_t subtable, uint64_t cmapEnd) {
  korv::Expected<uint16_t> segCountX2 = ReadInput16(subtable + 6, cmapEnd);
  if (!segCountX2) return segCountX2.GetError();
  uint64_t endCounts = subtable + 14;
  // With three segments segCountX2 is 6: the end counts start at 14, the start counts at 14 + 6 +
  // 2 = 22, the deltas at 28 and the range offsets at 34.
  uint64_t startCounts = endCounts + *segCountX2 + 2;  // after the pad
  uint64_t idDeltas = startCounts + *segCountX2;
  uint64_t idRangeOffsets = idDeltas + *segCountX2;  // the position P
  // One read covers all four arrays and the pad, so the lookups in the loop need no checks of
  // their own.
  korv::Expected<const uint8_t*> arrays =
      ReadInput(endCounts, 4 * uint64_t{*segCountX2} + 2, cmapEnd);
  if (!arrays) return arrays.GetError();
  auto array = [&](uint64_t start, int s) {
    return korv::ReadBe16(*arrays + (start - endCounts) + 2 * s);
  };

  CodesNotTaken codes;
  for (int s = 0; s < *segCountX2 / 2; ++s) {
    int first = Signed(array(startCounts, s));
    int last = Signed(array(endCounts, s));
    uint16_t idDelta = array(idDeltas, s);
    uint16_t idRangeOffset = array(idRangeOffsets, s);
    // Skips codes that an earlier segment took. When none is left From gives 32768, which is above
    // every possible last code, so the loop ends. A segment with first above last does nothing.
    for (int code = codes.From(first); code <= last; code = codes.From(code)) {
      codes.Take(code);
      // The sum wraps at 16 bits: a delta of -29 is stored as 65507, and 65 + 65507 - 65536 = 36.
      uint16_t glyph = static_cast<uint16_t>(code + idDelta);
      if (idRangeOffset != 0) {
        // The range offset counts from its own place in the array, hence the 2 * s. For s = 1, an
        // offset of 4 and the second code of the segment the id is at P + 2 + 4 + 2 = P + 8.
        korv::Expected<uint16_t> id = ReadInput16(
            idRangeOffsets + 2 * uint64_t(s) + idRangeOffset + 2 * uint64_t(code - first), cmapEnd);
        if (!id) return id.GetError();
        // An id of 0 means no glyph and must stay 0; adding the delta would turn it into a real
        // one.
        glyph = *id == 0 ? 0 : static_cast<uint16_t>(*id + idDelta);
      }
      // Codes outside the map count too, so loca and hmtx may have to reach further than the
      // mapped characters need.
      TakeHighest(font, glyph);
      if (code > 0 && code <= kLastTableCode) font.characterMap[code] = glyph;
    }
  }
  return {};
}

// The first format 0 subtable, whatever its platform; without one the first
// of format 4. Until one is chosen only each subtable's format word is read,
// so a short subtable of another format is no error.
korv::Status ReadCmap(FontTables& font) {
  korv::Expected<TableEntry> cmap = LookUpTable(font, "cmap", kMissingCmap);
  if (!cmap) return cmap.GetError();
  const uint64_t cmapEnd = cmap->End();
  korv::Expected<uint16_t> subtables = ReadInput16(cmap->offset + 2, cmapEnd);
  if (!subtables) return subtables.GetError();
  // Two passes over the list, so that a format 0 subtable wins even when it comes after one of
  // format 4.
  for (uint16_t wanted : {0, 4}) {
    for (int i = 0; i < *subtables; ++i) {
      korv::Expected<uint32_t> offset =
          ReadInput32(cmap->offset + 4 + 8 * uint64_t(i) + 4, cmapEnd);
      if (!offset) return offset.GetError();
      const uint64_t subtable = cmap->offset + *offset;
      korv::Expected<uint16_t> format = ReadInput16(subtable, cmapEnd);
      if (!format) return format.GetError();
      if (*format != wanted) continue;
      return wanted == 0 ? ReadFormat0(font, subtable, cmapEnd)
                         : ReadFormat4(font, subtable, cmapEnd);
    }
  }
  return FixedError(kNoEncodingTable);
}

korv::Status ReadLoca(FontTables& font) {
  korv::Expected<TableEntry> loca = LookUpTable(font, "loca", kMissingLoca);
  if (!loca) return loca.GetError();
  // One entry for each glyph from 0 to the highest and one more that marks where the highest ends:
  // 99 for glyph 97.
  size_t count = size_t{font.highestGlyph} + 2;
  font.glyphOffsets.resize(count);
  const bool shortOffsets = font.indexToLocFormat == 0;
  korv::Expected<const uint8_t*> entries =
      ReadInput(loca->offset, (shortOffsets ? 2 : 4) * count, loca->End());
  if (!entries) return entries.GetError();
  for (size_t g = 0; g < count; ++g) {
    // Short entries hold half the offset, so 20 stands for byte 40.
    font.glyphOffsets[g] =
        shortOffsets ? korv::ReadBe16(*entries + 2 * g) * 2u : korv::ReadBe32(*entries + 4 * g);
  }
  return {};
}

korv::Status ReadHhea(FontTables& font) {
  korv::Expected<TableEntry> hhea = LookUpTable(font, "hhea", kMissingHhea);
  if (!hhea) return hhea.GetError();
  korv::Expected<const uint8_t*> bytes = ReadInput(hhea->offset, kHheaSize, hhea->End());
  if (!bytes) return bytes.GetError();
  font.numberOfHMetrics = korv::ReadBe16(*bytes + 34);
  return {};
}

// Glyphs past numberOfHMetrics share the last advance width read.
korv::Status ReadHmtx(FontTables& font) {
  korv::Expected<TableEntry> hmtx = LookUpTable(font, "hmtx", kMissingHmtx);
  if (!hmtx) return hmtx.GetError();
  size_t count = size_t{font.highestGlyph} + 1;
  // Reads no more than is needed: with 40 metrics and 98 glyphs it takes 40 entries, and glyphs 40
  // to 97 repeat the advance of glyph 39.
  size_t metrics = std::min<size_t>(font.numberOfHMetrics, count);
  korv::Expected<const uint8_t*> entries = ReadInput(hmtx->offset, 4 * metrics, hmtx->End());
  if (!entries) return entries.GetError();
  // Stays 0 for all glyphs if the font has no metrics.
  uint16_t advance = 0;
  font.advanceWidths.resize(count);
  for (size_t g = 0; g < count; ++g) {
    if (g < metrics) advance = korv::ReadBe16(*entries + 4 * g);
    font.advanceWidths[g] = advance;
  }
  return {};
}

}  // namespace

// Takes the first entry with the tag, which must have four characters. A directory that is cut
// short gives the read error before the table can be called missing. Offset and length are
// returned unchecked; the reads that use them have to stay within the file.
korv::Expected<TableEntry> LookUpTable(const FontTables& font, const char* tag, int missingCode) {
  for (uint64_t i = 0; i < font.numberOfTables; ++i) {
    korv::Expected<const uint8_t*> entry =
        ReadInput(kOffsetTableSize + kDirectoryEntrySize * i, kDirectoryEntrySize, InputSize());
    if (!entry) return entry.GetError();
    if (memcmp(*entry, tag, 4) == 0) {
      return TableEntry{korv::ReadBe32(*entry + 8), korv::ReadBe32(*entry + 12)};
    }
  }
  return korv::Error{"Missing " + std::string(tag) + " table.  Aborting.\n", missingCode};
}

korv::Status ReadFontTables(FontTables& font) {
  // Clears what an earlier font left, above all the highest glyph, which is only ever raised.
  font = FontTables{};
  korv::Expected<const uint8_t*> offsetTable = ReadInput(0, kOffsetTableSize, InputSize());
  if (!offsetTable) return offsetTable.GetError();
  font.numberOfTables = korv::ReadBe16(*offsetTable + 4);
  for (korv::Status (*read)(FontTables&) : {ReadHead, ReadCmap, ReadLoca, ReadHhea, ReadHmtx}) {
    if (korv::Status done = read(font); !done) return done;
  }
  return {};
}

korv::Expected<std::span<const uint8_t>> GlyphData(const FontTables& font, uint16_t glyph) {
  korv::Expected<TableEntry> glyf = LookUpTable(font, "glyf", kMissingGlyf);
  if (!glyf) return glyf.GetError();
  // Glyph numbers at or above 32768 never raise the highest glyph, so their
  // offsets were not read.
  if (size_t{glyph} + 1 >= font.glyphOffsets.size()) return FixedError(kReadError);
  uint32_t start = font.glyphOffsets[glyph];
  uint32_t next = font.glyphOffsets[glyph + 1];
  // Equal offsets are how a font stores a glyph without an outline, such as the space, so the
  // empty span is a success.
  if (next == start) return std::span<const uint8_t>{};
  if (next < start) return FixedError(kReadError);
  uint64_t position = glyf->offset + start;
  // The end is clipped to the table and the file, so a cut glyph comes back shorter and its
  // conversion has to notice that.
  uint64_t end = std::min({glyf->offset + next, glyf->End(), InputSize()});
  // Has to come before the next check, which would report the same position as a read error.
  if (position > 0xFFFFFFFF) return FixedError(kInputSeekError);
  // Also keeps end - position from wrapping below zero.
  if (position >= end) return FixedError(kReadError);
  korv::Expected<const uint8_t*> bytes = ReadInput(position, end - position, end);
  if (!bytes) return bytes.GetError();
  return std::span<const uint8_t>{*bytes, end - position};
}

}  // namespace ttf2kq
