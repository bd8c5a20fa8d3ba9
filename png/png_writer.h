// Writing a picture as an 8-bit RGB PNG, one row at a time: the caller hands
// in each row as the writer asks for it. The rows are gathered in strips
// that are filtered and compressed on every core at once into the one zlib
// stream a PNG holds (a photograph's strips deflated on their own with
// libdeflate, a drawing's with zlib primed with the 32 KB in front of them,
// each joined to the next on a byte boundary, the checksums combined), so
// memory is a few strips a core, whatever the picture's size. The file is
// the same byte for byte whatever the number of threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/expected.h"

namespace korv {

// Text entries (keyword, text) written before the picture.
using PngText = std::vector<std::pair<std::string, std::string>>;

// Fills `rgb` with the next row, top row first, 3 bytes a pixel (red, green,
// blue); an error stops the writing and is handed back as it is.
using PngRowSource = std::function<Status(uint8_t* rgb)>;

// The rows of a picture held whole in memory, `width` pixels a row.
PngRowSource RowsOf(const uint8_t* rgb, uint32_t width);

// Levels on zlib's scale: 0 stores, 1 is fastest, 9 smallest. 6, zlib's own
// default, is what image programs write, and here no larger than their
// files at a fifth of their time; 1 is faster still for a larger file, 9 a
// few per cent smaller and slower.
inline constexpr int kDefaultPngLevel = 6;

struct PngOptions {
  int level = kDefaultPngLevel;
  unsigned threads = 0;  // compressing threads; 0: one for each core this process may use
  PngText text;
};

// Writes the whole PNG to `file` and flushes it; the file stays open. A
// write that fails is an Error whose text follows the file's name ("cannot
// be written: disk full", or "cannot be written: " and the system's reason)
// and whose cause is the errno.
Status WritePng(std::FILE* file, uint32_t width, uint32_t height, const PngRowSource& nextRow,
                const PngOptions& options = {});

}  // namespace korv
