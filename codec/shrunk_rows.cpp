#include "codec/shrunk_rows.h"

#include <algorithm>
#include <utility>

namespace korv::codec {

// In units of 1/to of a source pixel, output pixel x spans [x * from,
// (x + 1) * from) and source pixel i spans [i * to, (i + 1) * to): the
// overlaps are whole numbers, and every output pixel's weights add up to
// `from`. The same holds down the rows, so an output pixel is its sum
// divided by from.width x from.height, exactly.

PictureSize FitWithin(PictureSize source, uint32_t longest) {
  const uint32_t longer = std::max(source.width, source.height);
  if (longer <= longest) return source;
  auto side = [&](uint32_t length) {
    const uint64_t scaled = (uint64_t(length) * longest + longer / 2) / longer;
    return uint32_t(std::max<uint64_t>(scaled, 1));
  };
  return {side(source.width), side(source.height)};
}

ShrunkRows::ShrunkRows(RowSource source, PictureSize from, PictureSize to)
    : source_(std::move(source)),
      from_(from),
      to_(to),
      sourceRow_(size_t(from.width) * 3),
      across_(size_t(to.width) * 3),
      sums_(size_t(to.width) * 3) {}

Status ShrunkRows::AddSourceRow(uint64_t part) {
  if (carried_ == 0) {
    if (Status read = source_(sourceRow_.data()); !read) return read;
    carried_ = to_.height;
    std::fill(across_.begin(), across_.end(), 0);
    const uint64_t spanX = from_.width;
    for (uint32_t i = 0; i < from_.width; ++i) {
      // Source pixel i spans [i * to, (i + 1) * to); it meets output pixels
      // from (i * to) / from on.
      uint64_t start = uint64_t(i) * to_.width;
      const uint64_t end = start + to_.width;
      while (start < end) {
        const uint64_t x = start / spanX;
        const uint64_t stop = std::min(end, (x + 1) * spanX);
        const uint64_t weight = stop - start;
        for (int c = 0; c < 3; ++c) across_[x * 3 + c] += weight * sourceRow_[size_t(i) * 3 + c];
        start = stop;
      }
    }
  }
  for (size_t k = 0; k < sums_.size(); ++k) sums_[k] += part * across_[k];
  carried_ -= part;
  return {};
}

Status ShrunkRows::NextRow(uint8_t* rgb) {
  std::fill(sums_.begin(), sums_.end(), 0);
  // Output row y spans [y * from, (y + 1) * from) in 1/to parts of a source row.
  uint64_t needed = from_.height;
  while (needed > 0) {
    const uint64_t available = carried_ == 0 ? to_.height : carried_;
    const uint64_t part = std::min(needed, available);
    if (Status added = AddSourceRow(part); !added) return added;
    needed -= part;
  }
  const uint64_t whole = uint64_t(from_.width) * from_.height;
  for (size_t k = 0; k < sums_.size(); ++k) rgb[k] = uint8_t((sums_[k] + whole / 2) / whole);
  return {};
}

}  // namespace korv::codec
