// A picture made smaller (a thumbnail, a PNG of the size asked for): each
// output pixel is the average of the source area it covers (partly covered
// source pixels count by the part they cover), so thin lines and fine
// patterns keep their share of the colour instead of vanishing or aliasing
// as with picking pixels. Rows stream through: memory is a few rows of the
// source and of the output, whatever the picture's size.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/expected.h"

namespace korv::codec {

// Gives the next source row, top first, 3 bytes a pixel.
using RowSource = std::function<Status(uint8_t* rgb)>;

struct PictureSize {
  uint32_t width = 0, height = 0;
};

// The size with its longer side at most `longest` pixels, the proportions
// kept (each side at least 1); a picture already that small keeps its size.
PictureSize FitWithin(PictureSize source, uint32_t longest);

class ShrunkRows {
 public:
  ShrunkRows(RowSource source, PictureSize from, PictureSize to);
  // The next output row, top first, 3 bytes a pixel; the source's error
  // stops it.
  Status NextRow(uint8_t* rgb);

 private:
  // Adds the next source row, shrunk across, into sums_ with weight `part`.
  Status AddSourceRow(uint64_t part);

  RowSource source_;
  PictureSize from_, to_;
  std::vector<uint8_t> sourceRow_;
  std::vector<uint64_t> across_;  // the current source row, shrunk across
  std::vector<uint64_t> sums_;    // the output row being gathered
  // Of the last source row read, the part (in 1/to.height) not yet given
  // to an output row.
  uint64_t carried_ = 0;
};

}  // namespace korv::codec
