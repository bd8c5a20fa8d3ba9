/*
 * Decodes a simple glyph in one forward pass over its bytes and rewrites its points as signed
 * output points. ConvertGlyph reads the header, contour ends, flags, then the x and the y values
 * through GlyphBytes; the order is fixed, because where one part begins depends on those before
 * it. Sizes are charged to GlyphPool before the vectors are allocated, so oversized counts end in
 * kFailedMalloc and not in large allocations. ContourWriter then appends each contour to the
 * outline, shifted by the halved box.
 */
#include "ttf2kq/glyph.h"

#include "base/byte_order.h"
#include "ttf2kq/files.h"

namespace ttf2kq {
namespace {

// Point flags of a simple glyph.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSameOrPositive = 0x10;
constexpr uint8_t kYSameOrPositive = 0x20;

// What each item takes from the pool: a contour's end index, first output
// point and output count; a point's halved x and y and its flag; an output
// point's two words.
constexpr uint64_t kContourSize = 6;
constexpr uint64_t kPointSize = 6;
constexpr uint64_t kOutputPointSize = 4;
// An off-curve point gives a midpoint, itself, the marker and another midpoint, 4 in all; an
// on-curve point gives 1. Both figures add the closing point, which only a contour's last point
// emits, so the sums are upper bounds.
constexpr uint64_t kMostOutputsOffCurve = 5;
constexpr uint64_t kMostOutputsOnCurve = 2;

// Only a budget: no memory comes from it and nothing is given back. One contour of 4 on-curve
// points takes 6 + 24 + 4 * 2 * 4 = 62 bytes of the 32768.
class GlyphPool {
 public:
  bool Take(uint64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  uint64_t left_ = kGlyphPoolSize;
};

// A cursor over the glyph's bytes that refuses to run past their end.
class GlyphBytes {
 public:
  explicit GlyphBytes(std::span<const uint8_t> data) : data_(data) {}
  bool Skip(size_t count) {
    if (count > data_.size() - at_) return false;
    at_ += count;
    return true;
  }
  bool Read8(uint8_t& value) {
    if (!Has(1)) return false;
    value = data_[at_++];
    return true;
  }
  bool Read16(uint16_t& value) {
    if (!Has(2)) return false;
    value = korv::ReadBe16(&data_[at_]);
    at_ += 2;
    return true;
  }

 private:
  // at_ never passes the size, so this subtraction cannot wrap, whereas at_ + count could.
  bool Has(size_t count) const { return count <= data_.size() - at_; }
  std::span<const uint8_t> data_;
  size_t at_ = 0;
};

struct Point {
  int32_t x = 0;  // halved
  int32_t y = 0;
  bool onCurve = false;
};

bool ReadFlags(GlyphBytes& in, std::vector<uint8_t>& flags) {
  for (size_t i = 0; i < flags.size();) {
    uint8_t flag = 0;
    if (!in.Read8(flag)) return false;
    flags[i++] = flag;
    if (flag & kRepeat) {
      uint8_t repeats = 0;
      // i already counts the flag itself: with 4 points, the first flag may repeat 3 times at
      // most. Without the check the loop would write past the vector.
      if (!in.Read8(repeats) || repeats > flags.size() - i) return false;
      for (; repeats > 0; --repeats) flags[i++] = flag;
    }
  }
  return true;
}

// One coordinate of every point: a one-byte delta whose sign the second flag
// gives, or, without the short flag, the same value or a 16-bit delta.
bool ReadCoordinates(GlyphBytes& in, const std::vector<uint8_t>& flags, uint8_t shortFlag,
                     uint8_t sameOrPositiveFlag, std::vector<int32_t>& values) {
  // Deltas add up across contour boundaries, so the sum is not reset where a new contour starts.
  int32_t value = 0;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i] & shortFlag) {
      uint8_t delta = 0;
      if (!in.Read8(delta)) return false;
      value += (flags[i] & sameOrPositiveFlag) ? delta : -int32_t{delta};
    } else if (!(flags[i] & sameOrPositiveFlag)) {
      uint16_t delta = 0;
      if (!in.Read16(delta)) return false;
      value += static_cast<int16_t>(delta);
    }
    values[i] = value;
  }
  return true;
}

// Writes the points of one contour, first to last, relative to the halved box.
class ContourWriter {
 public:
  ContourWriter(const GlyphOutline& outline, std::vector<OutputPoint>& out)
      : left_(outline.xMin / 2), bottom_(outline.yMin / 2), out_(out) {}

  void Write(const std::vector<Point>& points, size_t first, size_t last) {
    for (size_t k = first; k <= last; ++k) {
      const Point& point = points[k];
      if (point.onCurve) {
        Emit(point.x, point.y, k == first ? kContourStart : kLine);
      } else {
        // Neighbours wrap round within the contour: the first point's previous is the last, and
        // the last point's next is the first.
        const Point& previous = points[k == first ? last : k - 1];
        const Point& next = points[k == last ? first : k + 1];
        Emit((previous.x + point.x) / 2, (previous.y + point.y) / 2, kLine);
        Emit(point.x, point.y, k == first ? kFirstControl : kControl);
        out_.push_back(kControlMarker);
        Emit((point.x + next.x) / 2, (point.y + next.y) / 2, kLine);
      }
      if (k == last) Emit(points[first].x, points[first].y, kLine);  // back to the start
    }
  }

 private:
  enum Role { kContourStart, kLine, kControl, kFirstControl };

  void Emit(int32_t halvedX, int32_t halvedY, Role role) {
    // Adding 1 keeps a coordinate on the box's left or bottom edge from being 0, which could not
    // show a sign. With xMin 100, a contour start at x 100 has halvedX 50 and is written as -(50 -
    // 50 + 1) = -1.
    int32_t x = halvedX - left_ + 1;
    int32_t y = halvedY - bottom_ + 1;
    bool negativeX = role == kContourStart || role == kFirstControl;
    bool negativeY = role == kLine || role == kFirstControl;
    out_.push_back({negativeX ? -x : x, negativeY ? -y : y});
  }

  int32_t left_;
  int32_t bottom_;
  std::vector<OutputPoint>& out_;
};

}  // namespace

int ConvertGlyph(std::span<const uint8_t> data, GlyphOutline& outline) {
  outline = GlyphOutline{};
  if (data.empty()) return kSuccess;

  GlyphBytes in(data);
  uint16_t contours = 0, box[4] = {};
  if (!in.Read16(contours)) return kReadError;
  for (uint16_t& value : box) {
    if (!in.Read16(value)) return kReadError;
  }
  if (contours == 0) return kFontIncomplete;
  // A negative count marks a composite glyph. The return comes before the box is stored, so the
  // caller finds zeros there.
  if (static_cast<int16_t>(contours) < 0) return kCompositeGlyph;
  outline.xMin = static_cast<int16_t>(box[0]);
  outline.yMin = static_cast<int16_t>(box[1]);
  outline.xMax = static_cast<int16_t>(box[2]);
  outline.yMax = static_cast<int16_t>(box[3]);

  GlyphPool pool;
  if (!pool.Take(kContourSize * contours)) return kFailedMalloc;
  std::vector<uint16_t> ends(contours);
  int32_t previousEnd = -1;
  for (uint16_t& end : ends) {
    if (!in.Read16(end)) return kReadError;
    if (end <= previousEnd) return kReadError;  // every contour holds a point
    previousEnd = end;
  }
  size_t pointCount = size_t{ends.back()} + 1;
  if (!pool.Take(kPointSize * pointCount)) return kFailedMalloc;

  uint16_t instructionLength = 0;
  if (!in.Read16(instructionLength) || !in.Skip(instructionLength)) return kReadError;
  std::vector<uint8_t> flags(pointCount);
  std::vector<int32_t> xs(pointCount), ys(pointCount);
  if (!ReadFlags(in, flags) || !ReadCoordinates(in, flags, kXShort, kXSameOrPositive, xs) ||
      !ReadCoordinates(in, flags, kYShort, kYSameOrPositive, ys)) {
    return kReadError;
  }

  std::vector<Point> points(pointCount);
  uint64_t outputCapacity = 0;
  for (size_t i = 0; i < pointCount; ++i) {
    // Halving the summed values and not the deltas keeps rounding from building up; division drops
    // the fraction toward zero, so -5 becomes -2.
    points[i] = {xs[i] / 2, ys[i] / 2, (flags[i] & kOnCurve) != 0};
    outputCapacity += points[i].onCurve ? kMostOutputsOnCurve : kMostOutputsOffCurve;
  }
  if (!pool.Take(kOutputPointSize * outputCapacity)) return kFailedMalloc;
  outline.points.reserve(outputCapacity);

  ContourWriter writer(outline, outline.points);
  size_t first = 0;
  for (uint16_t end : ends) {
    size_t before = outline.points.size();
    writer.Write(points, first, end);
    // The pool allows at most 32768 / 4 = 8192 output points, so these casts lose nothing.
    outline.contourFirstPoints.push_back(static_cast<uint16_t>(before + 1));
    outline.contourPointCounts.push_back(static_cast<uint16_t>(outline.points.size() - before));
    first = size_t{end} + 1;
  }
  return kSuccess;
}

}  // namespace ttf2kq
