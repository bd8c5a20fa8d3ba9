// TGA files as today's tools write them: types 1, 2, 3 and their
// run-length forms 9, 10, 11 (colour-mapped, true-colour, grey), 15, 16, 24
// and 32 bits, either origin. Rows are read from the file as they are
// asked for; for run-length files a first pass notes where each row
// starts, so the file is never held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/tga_header.h"
#include "imgconv/conv/picture_stream.h"

namespace sixrntool {

// True for what imgconv's encoders read themselves: an uncompressed 24- or
// 32-bit true-colour TGA without a colour map, stored in either order.
bool ConverterReadsTga(const uint8_t (&header)[korv::tga::kHeaderSize]);

class TgaReader : public imgconv::PictureStream {
 public:
  TgaReader() = default;
  TgaReader(const TgaReader&) = delete;
  TgaReader& operator=(const TgaReader&) = delete;
  ~TgaReader() override;

  // Reads the header and colour map, and indexes run-length rows; false
  // with `error` set for a file it cannot read.
  bool Open(const std::string& hostPath, std::string& error);

 protected:
  bool DecodeRow(uint32_t y, uint8_t* bgr) override;

 private:
  // Where a file row starts in run-length data: the packet in progress.
  struct RowStart {
    uint64_t offset = 0;  // file position of the next byte to read
    uint8_t left = 0;     // pixels of the packet in progress still to come
    bool repeat = false;  // the packet in progress repeats `pixel`
    uint8_t pixel[4] = {};
  };

  bool Index(std::string& error);
  // The next `count` file pixels of run-length data from `state` into
  // `raw`, `pixelBytes` each; false at the end of the file.
  bool Unpack(RowStart& state, uint8_t* raw, uint32_t count);
  bool ToBgr(const uint8_t* raw, uint8_t* bgr);

  std::FILE* file_ = nullptr;
  uint64_t fileSize_ = 0;
  uint16_t width_ = 0, height_ = 0;
  uint32_t pixelBytes_ = 0;
  uint32_t depth_ = 0;
  uint8_t kind_ = 0;  // korv::tga::kColourMapped, kTrueColour or kGrey
  bool runLength_ = false;
  korv::tga::Header header_;  // where each picture row and column is stored
  uint64_t dataStart_ = 0;
  uint32_t mapFirst_ = 0;
  std::vector<uint8_t> map_;    // blue, green, red a colour-map entry
  std::vector<RowStart> rows_;  // run-length data: each file row's start
  std::vector<uint8_t> raw_;
};

}  // namespace sixrntool
