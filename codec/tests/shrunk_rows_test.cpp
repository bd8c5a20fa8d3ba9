// Shrinking against averages taken the long way: every output pixel the
// sum over the whole source of overlap area x value, in exact integers.
#include "codec/shrunk_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "codec/errors.h"
#include "codec/six_rn.h"
#include "codec/six_rn_reader.h"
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

// The shrinker as it first was, source pixel by source pixel, kept to
// hold today's against.
Bytes ShrunkPixelByPixel(const Picture& p, PictureSize to) {
  const PictureSize from{p.width, p.height};
  Bytes out;
  std::vector<uint64_t> across(size_t(to.width) * 3), sums(size_t(to.width) * 3);
  uint32_t row = 0;
  uint64_t carried = 0;
  for (uint32_t y = 0; y < to.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (uint64_t needed = from.height; needed > 0;) {
      if (carried == 0) {
        carried = to.height;
        std::fill(across.begin(), across.end(), 0);
        for (uint32_t i = 0; i < from.width; ++i) {
          uint64_t start = uint64_t(i) * to.width;
          const uint64_t end = start + to.width;
          while (start < end) {
            const uint64_t x = start / from.width;
            const uint64_t stop = std::min(end, (x + 1) * from.width);
            for (int c = 0; c < 3; ++c) across[x * 3 + c] += (stop - start) * p.At(i, row)[c];
            start = stop;
          }
        }
        ++row;
      }
      const uint64_t part = std::min(needed, carried);
      for (size_t k = 0; k < sums.size(); ++k) sums[k] += part * across[k];
      carried -= part;
      needed -= part;
    }
    const uint64_t whole = uint64_t(from.width) * from.height;
    for (uint64_t sum : sums) out.push_back(uint8_t((sum + whole / 2) / whole));
  }
  return out;
}

Expected<std::unique_ptr<SixRnReader>> OpenIndexed(const Bytes& file) {
  Options options;
  options.pixelBudget = uint64_t(1) << 32;
  auto reader = SixRnReader::Open(MemorySource(file.data(), file.size()), options);
  if (reader) KORV_TRY((*reader)->Index());
  return reader;
}

// On the walk that indexes the file (encoded), or from its lines.
enum class Way { kOnTheWalk, kFromTheLines };

Bytes ShrunkFromFile(const Bytes& file, PictureSize to, unsigned threads,
                     Way way = Way::kFromTheLines) {
  Options options;
  options.pixelBudget = uint64_t(1) << 32;
  options.threads = threads;
  auto reader = SixRnReader::Open(MemorySource(file.data(), file.size()), options);
  EXPECT_TRUE(reader);
  if (!reader) return {};
  if (way == Way::kFromTheLines) {
    EXPECT_TRUE((*reader)->Index());
  }
  ShrunkRows rows(**reader, to, threads);
  if (way == Way::kOnTheWalk) {
    EXPECT_TRUE(rows.Prepare());
  }
  Bytes result(size_t(to.width) * to.height * 3);
  for (uint32_t y = 0; y < to.height; ++y)
    EXPECT_TRUE(rows.NextRow(&result[size_t(y) * to.width * 3]));
  return result;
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
    const Picture expected = AveragedTheLongWay(p, to);
    EXPECT_EQ(Shrunk(p, to), expected);
    for (bool encoded : {true, false}) {
      for (unsigned threads : {1u, 3u}) {
        EXPECT_EQ(
            FromRgb(to.width, to.height, ShrunkFromFile(ExpectedSixRn(p, encoded), to, threads)),
            expected)
            << (encoded ? "encoded" : "plain") << ", " << threads << " threads";
      }
    }
  }
}

// Today's shrinking, from rows and from a 6RN's records and pixels on one
// thread and on several, against the first one's bytes over random sizes
// and pictures.
TEST(ShrunkRows, MakesTheBytesOfShrinkingPixelByPixel) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 60; ++trial) {
    const PictureSize from{1 + uint32_t(random() % 300), 1 + uint32_t(random() % 200)};
    const PictureSize to{1 + uint32_t(random() % from.width), 1 + uint32_t(random() % from.height)};
    const uint32_t colours = 1 + random() % 40;
    SCOPED_TRACE(std::to_string(from.width) + "x" + std::to_string(from.height) + " to " +
                 std::to_string(to.width) + "x" + std::to_string(to.height) + ", " +
                 std::to_string(colours) + " colours");
    const Picture p = RandomPicture(from.width, from.height, trial, colours);
    const Bytes expected = ShrunkPixelByPixel(p, to);
    EXPECT_EQ(RgbBytes(Shrunk(p, to)), expected);
    for (bool encoded : {true, false}) {
      const Bytes file = ExpectedSixRn(p, encoded);
      for (unsigned threads : {1u, 2u, 5u}) {
        for (Way way : {Way::kOnTheWalk, Way::kFromTheLines}) {
          EXPECT_EQ(ShrunkFromFile(file, to, threads, way), expected)
              << (encoded ? "encoded" : "plain") << ", " << threads << " threads"
              << (way == Way::kOnTheWalk ? ", on the walk" : "");
        }
      }
    }
  }
}

// Runs of count 0 and a line of one run of the whole width shrink like
// any other; the largest picture a header can claim costs its records.
TEST(ShrunkRows, FollowsTheRecordsNotTheClaimedPixels) {
  Bytes data;
  for (uint32_t y = 0; y < 65535; ++y) {
    const uint8_t level = uint8_t(y < 40000 ? 10 : 250);
    data.insert(data.end(), {level, 20, 30, 255, 0, 0});  // a run of count 0
    data.insert(data.end(), {level, 20, 30, 255, 0xFF, 0xFF});
  }
  const Bytes file = MakeSixRn(65535, 65535, six_rn::kEncoded, data);
  // In quarters of a line, row 2 spans [131070, 196605), of which the
  // lines of the first level give [131070, 160000).
  const uint64_t whole = uint64_t(65535) * 65535;
  const uint64_t row2 = (uint64_t(65535) * (28930 * 10 + 36605 * 250) + whole / 2) / whole;
  for (Way way : {Way::kOnTheWalk, Way::kFromTheLines}) {
    SCOPED_TRACE(way == Way::kOnTheWalk ? "on the walk" : "from the lines");
    const Bytes rows = ShrunkFromFile(file, {4, 4}, 4, way);
    for (uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(rows[x * 3], 10);
      EXPECT_EQ(rows[12 + x * 3], 10);
      EXPECT_EQ(rows[24 + x * 3], row2);
      EXPECT_EQ(rows[36 + x * 3], 250);
      EXPECT_EQ(rows[36 + x * 3 + 2], 30);
    }
  }
}

// Shrinking on the walk fails with the walk's fault, as Index does.
TEST(ShrunkRows, OnTheWalkAFaultyFileGivesItsFault) {
  const std::pair<Bytes, std::string> cases[] = {
      {MakeSixRn(3, 1, six_rn::kEncoded, Records({{1, 1, 1, 2}, {2, 2, 2, 2}})),
       "line 0 adds up to 4, not 3"},
      {MakeSixRn(3, 2, six_rn::kEncoded, Records({{1, 1, 1, 1}, {2, 2, 2, 3}})),
       "the data ends in line 0 with 1 of 3 pixels found"},
      {MakeSixRn(3, 3, six_rn::kEncoded, Records({{1, 1, 1, 3}, {2, 2, 2, 3}})),
       "2 records cannot make 3 lines"},
  };
  for (const auto& [file, fault] : cases) {
    for (unsigned threads : {1u, 2u}) {
      Options options;
      options.threads = threads;
      auto reader = SixRnReader::Open(MemorySource(file.data(), file.size()), options);
      ASSERT_TRUE(reader);
      ShrunkRows rows(**reader, {1, 1}, threads);
      const Status prepared = rows.Prepare();
      ASSERT_FALSE(prepared) << fault;
      EXPECT_EQ(prepared.GetError().text, fault);
      EXPECT_EQ(prepared.GetError().code, int(ErrorCode::kFormat));
    }
  }
}

// A file that changes after it was indexed: the rows before the line that
// no longer adds up come as before, then its error.
TEST(ShrunkRows, StopsAtALineThatChanged) {
  const Picture p = RandomPicture(40, 64, 3, 4);
  Bytes file = ExpectedSixRn(p, true);
  const PictureSize to{10, 16};
  const Bytes expected = ShrunkPixelByPixel(p, to);
  auto reader = OpenIndexed(file);
  ASSERT_TRUE(reader);
  ShrunkRows rows(**reader, to, 4);
  // The first record of line 40 (rows 0 to 9 are made of lines 0 to 39).
  uint64_t at = six_rn::kHeaderSize, pixels = 0;
  while (pixels < 40 * 40) {
    pixels += ReadLe16(&file[at + 4]);
    at += six_rn::kRecordSize;
  }
  file[at + 4] = file[at + 5] = 0xFF;
  Bytes row(30);
  for (uint32_t y = 0; y < 10; ++y) {
    ASSERT_TRUE(rows.NextRow(row.data()));
    EXPECT_TRUE(std::equal(row.begin(), row.end(), expected.begin() + y * 30));
  }
  const Status failed = rows.NextRow(row.data());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.GetError().code, int(ErrorCode::kChanged));
  EXPECT_EQ(failed.GetError().text, "line 40 no longer adds up");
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
