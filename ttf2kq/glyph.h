// One glyph's outline: the glyf data read (contour ends, flags, x and y
// deltas) and turned into the KQ point list, in which every quadratic curve
// is spelled out through its control point and coordinates are halved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ttf2kq {

// All working storage of one glyph comes from a pool of this many bytes.
constexpr size_t kGlyphPoolSize = 32768;

// A glyph made of other glyphs; ConvertGlyph leaves it to the caller.
constexpr int kCompositeGlyph = -1;

// Point coordinates as written; the signs carry the point's role.
struct OutputPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const OutputPoint&) const = default;
};

// Written right after every control point.
constexpr OutputPoint kControlMarker{-500, -1000};

struct GlyphOutline {
  int16_t xMin = 0;
  int16_t yMin = 0;
  int16_t xMax = 0;
  int16_t yMax = 0;
  std::vector<uint16_t> contourFirstPoints;  // s(k): 1-based number of k's first output point
  std::vector<uint16_t> contourPointCounts;  // output points of contour k
  std::vector<OutputPoint> points;
};

// Converts one glyph's glyf bytes; empty bytes are a glyph without outline
// and give an outline with no contours and a zero box. Returns 0,
// kCompositeGlyph, kFontIncomplete (no contours), kFailedMalloc (the pool
// cannot hold the glyph) or kReadError (the data ends early or its contour
// ends do not increase).
int ConvertGlyph(std::span<const uint8_t> data, GlyphOutline& outline);

}  // namespace ttf2kq
