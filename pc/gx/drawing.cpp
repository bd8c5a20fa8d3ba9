// Drawing operations of the kit: pixels, text, rectangles and polygons.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pc/gx/font8x8.h"
#include "pc/gx/kit_state.h"
#include "pc/gx/screen.h"

namespace pc::gx {

namespace {

// Rows top first, most significant bit leftmost; aligned to the screen.
constexpr std::array<std::array<uint8_t, 8>, 12> kFillPatterns = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0, 0, 0, 0, 0, 0},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},
    {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0},
    {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0},
}};

// Masking with 7 repeats the pattern every 8 pixels, also for negative coordinates (-1 & 7 is 7).
// Pattern 3 has 0x01 in row 0, so in that row pixels 7, 15, 23 and so on are set.
bool PatternBit(int pattern, int x, int y) {
  return (kFillPatterns[pattern][y & 7] >> (7 - (x & 7))) & 1;
}

// Both corners are inclusive, and an area whose first corner lies past the second draws nothing.
// DrawRectangle relies on that for thin rectangles.
void FillArea(int x1, int y1, int x2, int y2) {
  const KitState& kit = Kit();
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (PatternBit(kit.fillPattern, x, y)) {
        PlotClipped(x, y, kit.fillColour);
      } else if (!kit.fillTransparent) {
        PlotClipped(x, y, kit.background);
      }
    }
  }
}

// The border of a rectangle, each pixel once.
void Outline(int x1, int y1, int x2, int y2) {
  uint32_t colour = Kit().colour;
  for (int x = x1; x <= x2; ++x) PlotClipped(x, y1, colour);
  // A rectangle one row high has a single horizontal side. Drawing it twice in XOR mode would
  // erase it again.
  if (y2 != y1) {
    for (int x = x1; x <= x2; ++x) PlotClipped(x, y2, colour);
  }
  // The corners already belong to the horizontal sides, so the vertical ones start a row below and
  // stop a row above.
  for (int y = y1 + 1; y < y2; ++y) {
    PlotClipped(x1, y, colour);
    if (x2 != x1) PlotClipped(x2, y, colour);
  }
}

// Pixels of a polygon within an area, marked before they are drawn so that
// no pixel is written twice.
class PolygonMask {
 public:
  // The area must hold at least one pixel, otherwise the cell count is wrong. FillPolygon returns
  // early for an empty area.
  explicit PolygonMask(const ClipRectangle& area)
      : area_(area),
        width_(area.x2 - area.x1 + 1),
        cells_(size_t(width_) * (area.y2 - area.y1 + 1)) {}

  // Points outside the area are ignored, so MarkLine can walk a whole edge even when part of it is
  // off the screen.
  void Mark(int x, int y) {
    if (x < area_.x1 || x > area_.x2 || y < area_.y1 || y > area_.y2) return;
    cells_[size_t(y - area_.y1) * width_ + (x - area_.x1)] = true;
  }

  // Bresenham's line, both ends included.
  void MarkLine(int x0, int y0, int x1, int y1) {
    // dy is kept negative, so one error term serves both axes and both may step in the same round.
    // From (0, 0) to (2, 1) the error starts at 2 - 1 = 1, and the marked pixels are (0, 0), (1,
    // 1) and (2, 1).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
      Mark(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }

  void Draw(uint32_t colour) const {
    // The cell index turns back into a position: with a width of 10, cell 23 is column 3 of row 2,
    // counted from the area's corner.
    for (size_t i = 0; i < cells_.size(); ++i) {
      if (cells_[i]) {
        PlotClipped(area_.x1 + int(i % width_), area_.y1 + int(i / width_), colour);
      }
    }
  }

 private:
  ClipRectangle area_;
  int width_;
  std::vector<bool> cells_;
};

}  // namespace

// Needs a selected display, since the mode is dereferenced. A clip rectangle wholly off the screen
// gives an area with x1 > x2 or y1 > y2, which callers must take as empty.
ClipRectangle DrawableArea() {
  const KitState& kit = Kit();
  ClipRectangle area{0, 0, kit.adapter.mode()->width - 1, kit.adapter.mode()->height - 1};
  if (kit.clipping) {
    area.x1 = std::max(area.x1, kit.clip.x1);
    area.y1 = std::max(area.y1, kit.clip.y1);
    area.x2 = std::min(area.x2, kit.clip.x2);
    area.y2 = std::min(area.y2, kit.clip.y2);
  }
  return area;
}

// Coordinates are plain ints, so callers may pass positions off the screen. The kit's write mode
// is applied here, which is why callers must not send the same pixel twice within one shape.
void PlotClipped(int x, int y, uint32_t value) {
  ClipRectangle area = DrawableArea();
  if (x < area.x1 || x > area.x2 || y < area.y1 || y > area.y2) return;
  Kit().adapter.Write(x, y, value, Kit().writeMode == kXor);
}

int16_t DrawPixel(int16_t x, int16_t y, uint32_t colour) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  PlotClipped(x, y, colour);
  screen::Changed();
  return kOk;
}

int16_t GetPixel(int16_t x, int16_t y, uint32_t& colour) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  const DisplayMode& mode = *Kit().adapter.mode();
  // Reading off the screen is refused, unlike drawing there, which is silently dropped. The clip
  // rectangle plays no part.
  if (x < 0 || y < 0 || x >= mode.width || y >= mode.height) return kBadArgument;
  colour = Kit().adapter.Read(x, y);
  return kOk;
}

int16_t DrawText(std::string_view cp437) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  KitState& kit = Kit();
  // The pen moves in an int and is stored back after the last character. Two characters from x =
  // 10 leave the position at 26; y does not change.
  int left = kit.x;
  for (unsigned char c : cp437) {
    for (int row = 0; row < 8; ++row) {
      uint8_t bits = kCp437Glyphs[c][row];
      for (int column = 0; column < 8; ++column) {
        if ((bits >> (7 - column)) & 1) {
          PlotClipped(left + column, kit.y + row, kit.colour);
        } else if (!kit.textTransparent) {
          PlotClipped(left + column, kit.y + row, kit.background);
        }
      }
    }
    left += 8;
  }
  kit.x = int16_t(left);
  screen::Changed();
  return kOk;
}

int16_t DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  if (mode != kOutline && mode != kFill && mode != kOutlineAndFill) return kBadArgument;
  int left = std::min(x1, x2), right = std::max(x1, x2);
  int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (mode == kFill) FillArea(left, top, right, bottom);
  // Both: the fill stops inside the outline, so XOR drawing stays reversible.
  if (mode == kOutlineAndFill) FillArea(left + 1, top + 1, right - 1, bottom - 1);
  if (mode != kFill) Outline(left, top, right, bottom);
  screen::Changed();
  return kOk;
}

// Collects interior and edges in a mask and draws it at the end. Interior spans and edge lines
// overlap, so plotting them directly would hit some pixels twice and break XOR drawing.
int16_t FillPolygon(const Point* points, int16_t count, uint32_t colour) {
  if (int16_t status = ReadyToDraw(); status != kOk) return status;
  if (points == nullptr || count < 1) return kBadArgument;
  ClipRectangle area = DrawableArea();
  int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min<int>(minX, points[i].x);
    maxX = std::max<int>(maxX, points[i].x);
    minY = std::min<int>(minY, points[i].y);
    maxY = std::max<int>(maxY, points[i].y);
  }
  area = {std::max(area.x1, minX), std::max(area.y1, minY), std::min(area.x2, maxX),
          std::min(area.y2, maxY)};
  // A polygon entirely outside the drawable area counts as success, and no mask is built for it.
  if (area.x1 > area.x2 || area.y1 > area.y2) return kOk;

  PolygonMask mask(area);
  std::vector<double> crossings;
  for (int y = area.y1; y <= area.y2; ++y) {
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % count];
      // Half-open in y, so a vertex shared by two edges counts once.
      if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
        // The half-open test has ruled out horizontal edges, so the divisor is not zero. The edge
        // from (0, 0) to (4, 8) crosses row 2 at 0 + 2 * 4 / 8 = 1.
        crossings.push_back(a.x + double(y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings are taken in pairs: inside from the first to the second, outside up to the
    // third. This gives the even-odd rule, so doubly enclosed parts get no interior span.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Rounding inward keeps the span within the edges: crossings at 1.5 and 4.2 mark pixels 2 to
      // 4.
      int from = std::max(area.x1, int(std::ceil(crossings[i])));
      int to = std::min(area.x2, int(std::floor(crossings[i + 1])));
      for (int x = from; x <= to; ++x) mask.Mark(x, y);
    }
  }
  // The spans miss horizontal edges and the lowest vertices, so each edge is marked as a line too.
  // The modulo closes the polygon, and with a single point it marks just that pixel.
  for (int i = 0; i < count; ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % count];
    mask.MarkLine(a.x, a.y, b.x, b.y);
  }
  mask.Draw(colour);
  screen::Changed();
  return kOk;
}

}  // namespace pc::gx
