// One glyph's conversion: the point roles, the halving, every way of
// writing a coordinate, and the glyph data ConvertGlyph must refuse.
#include "ttf2kq/glyph.h"

#include <gtest/gtest.h>

#include "ttf2kq/files.h"
#include "ttf2kq/tests/font_builder.h"

namespace ttf2kq {
namespace {

using testing::Bytes;
using testing::Put16;

std::vector<OutputPoint> Points(const Bytes& glyph) {
  GlyphOutline outline;
  EXPECT_EQ(ConvertGlyph(glyph, outline), kSuccess);
  return outline.points;
}

TEST(GlyphConversion, SquareIsFourPointsAndTheLineBack) {
  // Box (0, 0)-(20, 40): X = x/2 + 1, Y = y/2 + 1.
  Bytes square = testing::SimpleGlyph({{{0, 0}, {0, 40}, {20, 40}, {20, 0}}});
  GlyphOutline outline;
  ASSERT_EQ(ConvertGlyph(square, outline), kSuccess);
  EXPECT_EQ(outline.points,
            (std::vector<OutputPoint>{{-1, 1}, {1, -21}, {11, -21}, {11, -1}, {1, -1}}));
  EXPECT_EQ(outline.contourFirstPoints, std::vector<uint16_t>{1});
  EXPECT_EQ(outline.contourPointCounts, std::vector<uint16_t>{5});
}

TEST(GlyphConversion, OffCurvePointIsSpelledOutWithMidpointsAndMarker) {
  // a = (0, 0) on the curve, b = (40, 20) off it.
  Bytes pair = testing::SimpleGlyph({{{0, 0, true}, {40, 20, false}}});
  EXPECT_EQ(Points(pair), (std::vector<OutputPoint>{{-1, 1},
                                                    {11, -6},  // midpoint of a and b: (10, 5)
                                                    {21, 11},  // b, the control point
                                                    kControlMarker,
                                                    {11, -6},    // midpoint of b and a
                                                    {1, -1}}));  // back to a
}

TEST(GlyphConversion, ControlPointFirstInItsContourIsNegativeInBoth) {
  // b = (0, 0) off the curve first, then a = (40, 20) on it.
  Bytes glyph = testing::SimpleGlyph({{{0, 0, false}, {40, 20, true}}});
  EXPECT_EQ(Points(glyph), (std::vector<OutputPoint>{{11, -6},  // midpoint of a (previous) and b
                                                     {-1, -1},
                                                     kControlMarker,
                                                     {11, -6},
                                                     {21, -11},
                                                     {1, -1}}));  // back to b, as a line
}

TEST(GlyphConversion, SecondContourCountsFromTheFirstsPoints) {
  Bytes glyph = testing::SimpleGlyph({{{0, 0}, {0, 8}, {8, 8}}, {{2, 2}, {2, 4}, {4, 4}, {4, 2}}});
  GlyphOutline outline;
  ASSERT_EQ(ConvertGlyph(glyph, outline), kSuccess);
  EXPECT_EQ(outline.contourFirstPoints, (std::vector<uint16_t>{1, 5}));
  EXPECT_EQ(outline.contourPointCounts, (std::vector<uint16_t>{4, 5}));
  EXPECT_EQ(outline.points[4], (OutputPoint{-2, 2}));
}

TEST(GlyphConversion, HalvingDropsTheRemainderTowardZero) {
  // Box (-4, -3)-(-3, 4): xMin/2 = -2, yMin/2 = -1. x = -3 halves to -1
  // (not -2), so X = -1 + 2 + 1 = 2; the midpoint of the halved -1 and -2
  // is -1 (not -2), so its X is 2 as well.
  Bytes glyph = testing::SimpleGlyph({{{-4, 4}, {-3, -3}, {-4, 0, false}}});
  GlyphOutline outline;
  ASSERT_EQ(ConvertGlyph(glyph, outline), kSuccess);
  EXPECT_EQ(outline.xMin, -4);
  EXPECT_EQ(outline.points[1], (OutputPoint{2, -1}));
  EXPECT_EQ(outline.points[2], (OutputPoint{2, -2}));
}

// Flags and coordinate bytes written by hand: one contour of on-curve
// points in a box from (0, 0), so each |X| is x/2 + 1 and |Y| is y/2 + 1.
struct CoordinateCase {
  const char* what;
  std::vector<uint8_t> flags;
  std::vector<uint8_t> xBytes;
  std::vector<uint8_t> yBytes;
  std::vector<int> xs;  // the running coordinates the bytes give
  std::vector<int> ys;
};

class CoordinateEncodings : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateEncodings, GiveTheRunningCoordinates) {
  const CoordinateCase& c = GetParam();
  Bytes glyph;
  Put16(glyph, 1);
  for (int value : {0, 0, 1000, 1000}) Put16(glyph, uint16_t(value));
  Put16(glyph, uint16_t(c.xs.size() - 1));
  Put16(glyph, 0);  // no instructions
  for (const auto* part : {&c.flags, &c.xBytes, &c.yBytes}) {
    glyph.insert(glyph.end(), part->begin(), part->end());
  }
  std::vector<OutputPoint> points = Points(glyph);
  ASSERT_EQ(points.size(), c.xs.size() + 1);
  for (size_t i = 0; i < c.xs.size(); ++i) {
    EXPECT_EQ(std::abs(points[i].x), c.xs[i] / 2 + 1) << "x of point " << i;
    EXPECT_EQ(std::abs(points[i].y), c.ys[i] / 2 + 1) << "y of point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CoordinateEncodings,
    ::testing::Values(
        // x: 0x02|0x10 adds a byte, 0x02 subtracts it, 0x10 keeps, none adds 16 bits.
        CoordinateCase{"x every way, y kept",
                       {0x21, 0x33, 0x23, 0x31, 0x21},
                       {0x01, 0x2C, 0x2C, 0x07, 0x00, 0x10},
                       {},
                       {300, 344, 337, 337, 353},
                       {0, 0, 0, 0, 0}},
        CoordinateCase{"y every way, x kept",
                       {0x11, 0x35, 0x15, 0x31, 0x11},
                       {},
                       {0x01, 0x90, 0x20, 0x09, 0xFF, 0xF0},
                       {0, 0, 0, 0, 0},
                       {400, 432, 423, 423, 407}},
        CoordinateCase{"repeated flag",
                       {0x3F, 0x03, 0x31},
                       {0x02, 0x04, 0x06, 0x08},
                       {0x01, 0x01, 0x01, 0x01},
                       {2, 6, 12, 20, 20},
                       {1, 2, 3, 4, 4}}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// A glyph of `points` on-curve points in one contour, all at the origin.
Bytes FlatGlyph(int points) {
  Bytes glyph;
  Put16(glyph, 1);
  for (int i = 0; i < 4; ++i) Put16(glyph, 0);
  Put16(glyph, uint16_t(points - 1));
  Put16(glyph, 0);
  glyph.insert(glyph.end(), size_t(points), 0x31);
  return glyph;
}

TEST(GlyphConversion, PoolHoldsOneGlyphOf2340OnCurvePointsAndNoMore) {
  // A contour takes 6 bytes, a point 6 and room for two output points 8:
  // 6 + 14 * 2340 = 32766 of 32768.
  GlyphOutline outline;
  EXPECT_EQ(ConvertGlyph(FlatGlyph(2340), outline), kSuccess);
  EXPECT_EQ(outline.points.size(), 2341u);
  EXPECT_EQ(ConvertGlyph(FlatGlyph(2341), outline), kFailedMalloc);
}

TEST(GlyphConversion, EmptyDataIsAnOutlineWithoutContours) {
  GlyphOutline outline;
  outline.points.push_back({1, 1});
  ASSERT_EQ(ConvertGlyph({}, outline), kSuccess);
  EXPECT_TRUE(outline.points.empty());
  EXPECT_TRUE(outline.contourPointCounts.empty());
  EXPECT_EQ(outline.xMax, 0);
}

struct RefusedCase {
  const char* what;
  Bytes glyph;
  int status;
};

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes WithContourEnds(std::vector<uint16_t> ends) {
  Bytes glyph;
  Put16(glyph, uint16_t(ends.size()));
  for (int i = 0; i < 4; ++i) Put16(glyph, 0);
  for (uint16_t end : ends) Put16(glyph, end);
  Put16(glyph, 0);
  glyph.insert(glyph.end(), size_t(ends.back()) + 1, 0x31);
  return glyph;
}

class RefusedGlyphs : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedGlyphs, GiveTheirStatus) {
  GlyphOutline outline;
  EXPECT_EQ(ConvertGlyph(GetParam().glyph, outline), GetParam().status);
}

// Header 10 bytes, end 2, instructions 2 + 2, flags 4, x 2, y 4.
const Bytes kSquare = testing::SquareGlyph(0, 0, 300);

Bytes HeaderOnly(int16_t contours) {
  Bytes glyph;
  Put16(glyph, uint16_t(contours));
  for (int i = 0; i < 4; ++i) Put16(glyph, 0);
  return glyph;
}

Bytes RepeatPastTheEnd() {
  Bytes glyph = FlatGlyph(3);
  glyph.resize(glyph.size() - 3);
  glyph.push_back(0x39);  // repeat flag
  glyph.push_back(3);     // three more than the two points left
  return glyph;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedGlyphs,
    ::testing::Values(RefusedCase{"header cut", Cut(kSquare, 9), kReadError},
                      RefusedCase{"contour ends cut", Cut(kSquare, 11), kReadError},
                      RefusedCase{"instructions cut", Cut(kSquare, 15), kReadError},
                      RefusedCase{"flags cut", Cut(kSquare, 19), kReadError},
                      RefusedCase{"x cut", Cut(kSquare, 21), kReadError},
                      RefusedCase{"y cut", Cut(kSquare, 25), kReadError},
                      RefusedCase{"repeat past the last point", RepeatPastTheEnd(), kReadError},
                      RefusedCase{"ends decreasing", WithContourEnds({5, 3}), kReadError},
                      RefusedCase{"ends equal", WithContourEnds({3, 3}), kReadError},
                      RefusedCase{"no contours", HeaderOnly(0), kFontIncomplete},
                      RefusedCase{"composite", testing::CompositeGlyph(3), kCompositeGlyph},
                      RefusedCase{"65536 points", WithContourEnds({0xFFFF}), kFailedMalloc},
                      RefusedCase{"32767 contours", HeaderOnly(32767), kFailedMalloc}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace ttf2kq
