// Writing a picture as an 8-bit RGB PNG, one row at a time: the caller hands
// in each row as the writer asks for it, so a picture of any size needs the
// memory of one row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/base/expected.h"

namespace korv {

// Text entries (keyword, text) written before the picture.
using PngText = std::vector<std::pair<std::string, std::string>>;

// Fills `rgb` with the next row, top row first, 3 bytes a pixel (red, green,
// blue); an error stops the writing and is handed back as it is.
using PngRowSource = std::function<Status(uint8_t* rgb)>;

// The rows of a picture held whole in memory, `width` pixels a row.
PngRowSource RowsOf(const uint8_t* rgb, uint32_t width);

// Writes the whole PNG to `file`, which stays open. A failure of libpng is
// the error "PNG: " and libpng's message; a full disk and the like show in
// `file`'s error state, left for the caller to report.
Status WritePng(std::FILE* file, uint32_t width, uint32_t height, const PngRowSource& nextRow,
                const PngText& text = {});

}  // namespace korv
