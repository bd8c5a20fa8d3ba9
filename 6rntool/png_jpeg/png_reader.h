// PNG files of any colour type and bit depth, read through libpng's row
// interface from the top row down: a palette, grey or 16-bit channels
// become 8-bit blue, green, red, and alpha is dropped as the encoders drop
// a TGA's alpha; a palette index beyond the palette is refused.
// Interlaced files are the one kind read whole, since their rows are
// complete only after the last pass.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/expected.h"
#include "6rntool/png_jpeg/decoded_rows.h"

namespace sixrntool {

class PngReader : public DecodedRows {
 public:
  PngReader() = default;
  ~PngReader() override;

  // Reads the header (and an interlaced picture whole).
  korv::Status Open(const std::string& hostPath);
  bool DecodeRow(uint32_t y, uint8_t* bgr) override;

 private:
  std::string Failure() const;  // why libpng stopped, in the tool's words

  std::FILE* file_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  uint32_t width_ = 0;
  bool interlaced_ = false;
  size_t rowBytes_ = 0;             // 3 bytes a pixel, or 1 (an index)
  std::vector<png_color> palette_;  // empty but for a palette picture
  std::vector<uint8_t> whole_;      // an interlaced picture, as its rows are read
  std::string libpngMessage_;
};

}  // namespace sixrntool
