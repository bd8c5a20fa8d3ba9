// What every reader of the codec shares: the caller's limits, checked when
// a picture is opened and before anything sized by its header is
// allocated, and the rows a reader gives, top first, 3 bytes a pixel.
#pragma once

#include <cstdint>
#include <string>

#include "base/expected.h"

namespace korv::codec {

// 2^28 pixels (16384 x 16384): a caller holding the whole picture as
// 4-byte pixels needs 1 GiB for it, which a 32-bit process or a
// WebAssembly module can still give; larger pictures exist (a 6RN may
// claim 65535 x 65535, 17 GiB of pixels) and are opened only when the
// caller raises the budget.
inline constexpr uint64_t kDefaultPixelBudget = uint64_t(1) << 28;

struct Options {
  uint64_t pixelBudget = kDefaultPixelBudget;  // the most width x height opened
  // The most bytes gathered from an input that cannot seek; 0: the largest
  // file a picture of pixelBudget pixels can be (GatherLimit).
  uint64_t gatherLimit = 0;
  // Threads a reader may index a large file on: 0 as many as the usable
  // cores where the file is large enough to gain, 1 the caller's alone.
  unsigned threads = 0;
};

// The largest 6RN or TGA file of `pixels` pixels: an encoded 6RN of one
// record a pixel, a run-length TGA of one packet a 4-byte pixel, with its
// longest image ID and colour map.
uint64_t LargestFile(uint64_t pixels);
uint64_t GatherLimit(const Options& options);

// The budget's refusal: "the picture is W x H, more than the N pixels allowed".
Status CheckBudget(uint32_t width, uint32_t height, const Options& options);

// Bytes of one colour channel order a pixel.
enum class PixelOrder { kRgb, kBgr };

// A picture read row by row, top first.
class RowReader {
 public:
  virtual ~RowReader() = default;
  virtual uint32_t Width() const = 0;
  virtual uint32_t Height() const = 0;
  // The next row, 3 bytes a pixel in `order`.
  virtual Status ReadRow(uint8_t* row, PixelOrder order = PixelOrder::kRgb) = 0;
};

std::string Number(uint64_t n);

}  // namespace korv::codec
