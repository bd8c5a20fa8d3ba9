/*
 * Parses a KQ file in one forward pass and compares each length and position with the ones it
 * works out itself. The header comes first, then 95 directory entries, each followed at once to
 * its record. A running offset ties the records together, so a gap or an overlap shows up at the
 * next record. Sizes are checked before the words they cover are read, and a fatal check returns
 * early with the records gathered so far.
 */
#include "ttf2kq/tests/kq_reader.h"

#include <gtest/gtest.h>

namespace ttf2kq::testing {
namespace {

// Words are stored low byte first; the cast to 16 bits makes 0xFFFF read as -1.
int Word(const Bytes& file, uint32_t at) {
  return int16_t(file[at] | (file[at + 1] << 8));
}
uint16_t Unsigned(const Bytes& file, uint32_t at) {
  return uint16_t(Word(file, at));
}

// Both parts count from 1: page 1, word 358 is 0 + 357 * 2 = 714.
uint32_t Decode(uint16_t page, uint16_t word) {
  return (page - 1u) * 4096u + (word - 1u) * 2u;
}

}  // namespace

void ReadKq(const Bytes& file, KqFont& font) {
  font = KqFont{};
  ASSERT_GE(file.size(), 714u);
  const uint8_t signature[6] = {0x65, 0x01, 0x37, 0, 0, 0};
  EXPECT_TRUE(std::equal(signature, signature + 6, file.begin()));
  font.nameField.assign(file.begin() + 6, file.begin() + 98);
  EXPECT_EQ(file[98], 'K');
  EXPECT_EQ(file[99], 'Q');
  const int fixed[20] = {23, 4, 94, 23, 4, 94, 12, 1, 95, 0, 1000, 0, 0, 0, 0, 0, 0, 0, 1, 288};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Word(file, 100 + 2 * i), fixed[i]) << "header word " << i;
  EXPECT_EQ(Decode(Unsigned(file, 140), Unsigned(file, 142)), file.size()) << "end-of-data code";

  // The 144-byte header and 95 entries of 6 bytes end at 714, where the first record must start.
  uint32_t expected = 714;
  for (int i = 0; i < 95; ++i) {
    uint32_t entry = 144 + 6 * i;
    EXPECT_EQ(Word(file, entry), 101 + i);
    KqRecord record;
    record.position = Decode(Unsigned(file, entry + 2), Unsigned(file, entry + 4));
    ASSERT_EQ(record.position, expected) << "record of character " << i;
    // 42 bytes are the 21 words a record has even without contours or points, so words 7 and 18
    // can be read.
    ASSERT_LE(record.position + 42u, file.size());
    auto at = [&](int w) { return Word(file, record.position + 2 * w); };
    int n = at(7);
    int c = (at(18) - 2) / 6;
    // The division drops a remainder, so this makes sure that word 18 really is 6c + 2.
    ASSERT_EQ(at(18), 6 * c + 2);
    ASSERT_GE(n, 0);
    uint32_t words = 21 + 6 * c + 2 * n;
    ASSERT_LE(record.position + 2 * words, file.size());
    for (uint32_t w = 0; w < words; ++w) record.words.push_back(int16_t(at(w)));
    EXPECT_EQ(at(1), 2 * n + 33);
    record.characterNumber = at(3);
    EXPECT_EQ(record.characterNumber, 101 + i);
    int counted = 0;
    for (int k = 0; k < c; ++k) {
      int block = 19 + 6 * k;
      EXPECT_EQ(at(block), 0);
      EXPECT_EQ(at(block + 2), -1);
      EXPECT_EQ(at(block + 3), k);
      EXPECT_EQ(at(block + 4), 0);
      // After a first contour of 4 points the next starts at point 5, so its word is 2 * 5 + 1 =
      // 11.
      EXPECT_EQ(at(block + 1), 2 * (counted + 1) + 1) << "s(k) of contour " << k;
      record.contourFirstPoints.push_back(counted + 1);
      record.contourPointCounts.push_back(at(block + 5));
      counted += at(block + 5);
    }
    EXPECT_EQ(counted, n) << "contour point counts of character " << i;
    EXPECT_EQ(at(19 + 6 * c), 0);
    EXPECT_EQ(at(20 + 6 * c), 2 * n + 2);
    for (int p = 0; p < n; ++p) {
      record.points.push_back({int16_t(at(21 + 6 * c + 2 * p)), int16_t(at(22 + 6 * c + 2 * p))});
    }
    expected += 2 * words;
    font.records.push_back(std::move(record));
  }
  EXPECT_EQ(expected, file.size()) << "the last record ends the file";
}

}  // namespace ttf2kq::testing
