/*
 * Builds the blocks of a KQ file in memory and leaves writing them out to the caller. WordWriter
 * appends the 16-bit words of the header and the outline records, while EncodePosition supplies
 * the position in a directory entry. A record's position must therefore be known before its
 * directory entry can be built.
 */
#include "ttf2kq/kq_file.h"

#include <initializer_list>

#include "base/byte_order.h"

namespace ttf2kq {
namespace {

constexpr uint8_t kSignature[6] = {0x65, 0x01, 0x37, 0x00, 0x00, 0x00};
constexpr uint16_t kFixedWords[20] = {23,   4, 94, 23, 4, 94, 12, 1, 95, 0,
                                      1000, 0, 0,  0,  0, 0,  0,  0, 1,  288};

class WordWriter {
 public:
  explicit WordWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // Coordinates and sums are written as their low 16 bits.
  void Put(int32_t value) {
    uint8_t word[2];
    korv::WriteLe16(word, static_cast<uint16_t>(value));
    bytes_.insert(bytes_.end(), word, word + 2);
  }
  void Put(std::initializer_list<int32_t> values) {
    for (int32_t value : values) Put(value);
  }

 private:
  std::vector<uint8_t>& bytes_;
};

}  // namespace

// Both parts count from 1, the second in 2-byte words: position 5000 becomes page 2, word 904 / 2
// + 1 = 453. An odd position gives the same code as the even one before it.
PositionCode EncodePosition(uint32_t position) {
  return {static_cast<uint16_t>(position / 4096 + 1),
          static_cast<uint16_t>((position % 4096) / 2 + 1)};
}

std::string NameField(std::string_view outputName) {
  // A name may end its directory with "\" as DOS writes it, with "/", or
  // with a bare drive ("C:TIMES.FNT").
  size_t directoryEnd = outputName.find_last_of("\\/:");
  std::string name(
      outputName.substr(directoryEnd == std::string_view::npos ? 0 : directoryEnd + 1));
  // The first dot counts, not the last: "TIMES.ROMAN.FNT" gives "TIMES.kq". Without a dot the
  // whole name is kept.
  name = name.substr(0, name.find('.')) + ".kq";
  name.resize(kNameFieldSize, ' ');
  return name;
}

// 6 signature bytes, 92 of name, 2 letters, 20 fixed words and 2 closing words make 144 bytes,
// which is kDirectoryOffset.
std::vector<uint8_t> BuildHeader(std::string_view outputName) {
  std::vector<uint8_t> bytes(kSignature, kSignature + sizeof kSignature);
  std::string name = NameField(outputName);
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.push_back('K');
  bytes.push_back('Q');
  WordWriter words(bytes);
  for (uint16_t word : kFixedWords) words.Put(word);
  words.Put({0, 0});  // the end-of-data code, written when the records are done
  return bytes;
}

std::array<uint8_t, kDirectoryEntrySize> BuildDirectoryEntry(int characterIndex,
                                                             uint32_t recordPosition) {
  PositionCode code = EncodePosition(recordPosition);
  std::array<uint8_t, kDirectoryEntrySize> entry;
  korv::WriteLe16(&entry[0], static_cast<uint16_t>(kFirstCharacterNumber + characterIndex));
  korv::WriteLe16(&entry[2], code.page);
  korv::WriteLe16(&entry[4], code.word);
  return entry;
}

std::vector<uint8_t> BuildOutlineRecord(uint16_t characterNumber, uint16_t advanceWidth,
                                        const GlyphOutline& outline) {
  int32_t n = static_cast<int32_t>(outline.points.size());
  int32_t c = static_cast<int32_t>(outline.contourPointCounts.size());
  int32_t advance = advanceWidth;
  int32_t width = int32_t{outline.xMax} - outline.xMin;
  std::vector<uint8_t> bytes;
  // 19 words lead, then come 6 per contour, 2 more, and 2 per point. An empty outline still gives
  // a record of 21 words.
  bytes.reserve(2 * (21 + 6 * size_t(c) + 2 * size_t(n)));
  WordWriter words(bytes);
  words.Put({0, 2 * n + 33, 3, characterNumber, 0, 12, 1, n});
  words.Put({advance / 2, outline.xMin / 2, width / 2, (advance - outline.xMax) / 2});
  words.Put({0, width / 2, outline.yMin / 2, outline.yMax / 2, 1, 0, 6 * c + 2});
  for (int32_t k = 0; k < c; ++k) {
    // The second word equals the 1-based word number of the contour's first x, counted from the
    // two words ahead of the points: output point 1 is at word 3, point 6 at word 13.
    words.Put({0, 2 * outline.contourFirstPoints[k] + 1, -1, k, 0, outline.contourPointCounts[k]});
  }
  words.Put({0, 2 * n + 2});
  for (const OutputPoint& point : outline.points) words.Put({point.x, point.y});
  return bytes;
}

}  // namespace ttf2kq
