// Shrinking against averages taken the long way: every output pixel the
// sum over the whole source of overlap area x value, in exact integers.
#include "codec/shrunk_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "codec/tests/test_pictures.h"

namespace korv::codec::testing {
namespace {

// In units of 1/(to x from), source pixel i spans [i * to, (i + 1) * to)
// and output pixel x spans [x * from, (x + 1) * from).
uint64_t Overlap(uint64_t i, uint64_t x, uint64_t from, uint64_t to) {
  const uint64_t start = std::max(i * to, x * from), end = std::min((i + 1) * to, (x + 1) * from);
  return end > start ? end - start : 0;
}

Picture AveragedTheLongWay(const Picture& p, PictureSize to) {
  Picture out{to.width, to.height, {}};
  const uint64_t whole = uint64_t(p.width) * p.height;
  for (uint32_t y = 0; y < to.height; ++y) {
    for (uint32_t x = 0; x < to.width; ++x) {
      uint64_t sums[3] = {};
      for (uint32_t j = 0; j < p.height; ++j) {
        for (uint32_t i = 0; i < p.width; ++i) {
          const uint64_t area =
              Overlap(i, x, p.width, to.width) * Overlap(j, y, p.height, to.height);
          for (int c = 0; c < 3; ++c) sums[c] += area * p.At(i, j)[c];
        }
      }
      out.pixels.push_back({uint8_t((sums[0] + whole / 2) / whole),
                            uint8_t((sums[1] + whole / 2) / whole),
                            uint8_t((sums[2] + whole / 2) / whole)});
    }
  }
  return out;
}

Picture Shrunk(const Picture& p, PictureSize to) {
  uint32_t row = 0;
  const Bytes rgb = RgbBytes(p);
  ShrunkRows rows(
      [&](uint8_t* out) {
        std::copy_n(rgb.begin() + long(row++) * p.width * 3, p.width * 3, out);
        return Status{};
      },
      {p.width, p.height}, to);
  Bytes result(size_t(to.width) * to.height * 3);
  for (uint32_t y = 0; y < to.height; ++y)
    EXPECT_TRUE(rows.NextRow(&result[size_t(y) * to.width * 3]));
  EXPECT_EQ(row, p.height);  // every source row read once
  return FromRgb(to.width, to.height, result);
}

TEST(ShrunkRows, EveryPixelIsTheAverageOfTheAreaItCovers) {
  const std::pair<PictureSize, PictureSize> cases[] = {
      {{7, 5}, {3, 2}},   {{10, 10}, {10, 10}}, {{100, 1}, {7, 1}},
      {{13, 17}, {1, 1}}, {{64, 48}, {16, 12}}, {{9, 31}, {4, 5}},
  };
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(std::to_string(from.width) + "x" + std::to_string(from.height) + " to " +
                 std::to_string(to.width) + "x" + std::to_string(to.height));
    const Picture p = RandomPicture(from.width, from.height, from.width * 7 + from.height, 200);
    EXPECT_EQ(Shrunk(p, to), AveragedTheLongWay(p, to));
  }
}

TEST(ShrunkRows, FitWithinKeepsTheProportions) {
  struct Case {
    PictureSize from;
    uint32_t longest;
    PictureSize fit;
  };
  const Case cases[] = {
      {{640, 480}, 48, {48, 36}}, {{1, 1000}, 10, {1, 10}},       {{3, 2}, 10, {3, 2}},
      {{1000, 1}, 10, {10, 1}},   {{1001, 999}, 100, {100, 100}},
  };
  for (const Case& c : cases) {
    const PictureSize fit = FitWithin(c.from, c.longest);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
  }
}

}  // namespace
}  // namespace korv::codec::testing
