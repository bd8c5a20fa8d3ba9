// The KQ font file: a fixed header with the font's name, a directory of 95
// character entries and one outline record per character. All numbers are
// 16-bit little-endian words; positions are written as (page, word) codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ttf2kq/glyph.h"

namespace ttf2kq {

constexpr int kCharacterCount = 95;
// The characters in file order; character i has number i + 101.
constexpr std::string_view kCharacterSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890"
    "$.:,;'`!?/()[]&*\"@#+-={}%\\ ~<>^|_";
constexpr uint16_t kFirstCharacterNumber = 101;

constexpr uint32_t kEndOfDataOffset = 140;
constexpr uint32_t kDirectoryOffset = 144;
constexpr uint32_t kDirectoryEntrySize = 6;
constexpr uint32_t kFirstRecordOffset = 714;
constexpr size_t kNameFieldSize = 92;
constexpr size_t kHeaderZeroBytes = 768;  // written after the header, before the records

struct PositionCode {
  uint16_t page = 0;  // position / 4096 + 1
  uint16_t word = 0;  // (position % 4096) / 2 + 1
  bool operator==(const PositionCode&) const = default;
};
PositionCode EncodePosition(uint32_t position);

// The output name without its directory, from its first "." on replaced by
// ".kq", padded with spaces (or cut) to 92 bytes.
std::string NameField(std::string_view outputName);

// Bytes 0 to 143: the fixed words, the name field and an end-of-data code
// still to be filled in.
std::vector<uint8_t> BuildHeader(std::string_view outputName);

std::array<uint8_t, kDirectoryEntrySize> BuildDirectoryEntry(int characterIndex,
                                                             uint32_t recordPosition);

std::vector<uint8_t> BuildOutlineRecord(uint16_t characterNumber, uint16_t advanceWidth,
                                        const GlyphOutline& outline);

}  // namespace ttf2kq
