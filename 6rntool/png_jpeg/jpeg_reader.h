// JPEG files (baseline and progressive; colour, grey, CMYK and YCCK) read
// through libjpeg from the top row down, one row at a time, as 8-bit blue,
// green, red; CMYK is taken as stored inverted, Adobe segment or not. The
// EXIF orientation is honoured: a picture the camera stored turned or
// mirrored comes out as it was taken. Turned pictures are decoded whole
// first (up to 256 MB), since their first row is the file's first column or
// last row; upright ones keep the memory of a few rows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "6rntool/png_jpeg/decoded_rows.h"

namespace sixrntool {

// The EXIF orientation (1 to 8) in an APP1 segment's bytes, or 1 when the
// segment holds none or is malformed.
int ExifOrientation(const uint8_t* segment, size_t length);

class JpegReader : public DecodedRows {
 public:
  JpegReader();
  ~JpegReader() override;

  struct Decoder;  // libjpeg's state, kept out of this header

  // Reads the header (and, for a turned picture, the whole picture). A
  // file libjpeg finds damaged anywhere, even past the last row, fails
  // (here or at its row) with libjpeg's own words, as does one of more
  // than 1000 scans.
  korv::Status Open(const std::string& hostPath);
  bool DecodeRow(uint32_t y, uint8_t* bgr) override;

 private:
  bool ReadStoredRow(uint8_t* bgr);  // the next row as the file stores it

  std::FILE* file_ = nullptr;
  std::unique_ptr<Decoder> decoder_;
  int orientation_ = 1;
  uint32_t storedWidth_ = 0, storedHeight_ = 0;
  std::vector<uint8_t> stored_;  // one stored row, in the file's colour space
  std::vector<uint8_t> whole_;   // a turned picture, stored rows, 3 bytes a pixel
};

}  // namespace sixrntool
