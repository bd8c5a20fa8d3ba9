// Reads a KQ font file back the way a user of it would: walks the directory,
// checks that every record starts where its position code says and is as
// long as its point and contour counts make it, and that the end-of-data code
// names the end of the file. Failures are gtest failures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ttf2kq/tests/font_builder.h"

namespace ttf2kq::testing {

struct KqPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const KqPoint&) const = default;
};

struct KqRecord {
  uint32_t position = 0;
  std::vector<int16_t> words;  // the whole record
  int characterNumber = 0;
  std::vector<int> contourFirstPoints;
  std::vector<int> contourPointCounts;
  std::vector<KqPoint> points;
  int Word(int i) const { return words.at(i); }
};

struct KqFont {
  std::string nameField;          // 92 bytes
  std::vector<KqRecord> records;  // in character-set order
};

// Fills `font` and reports every structural fault through gtest.
void ReadKq(const Bytes& file, KqFont& font);

}  // namespace ttf2kq::testing
