// TGA files as today's tools write them: types 1, 2, 3 and their
// run-length forms 9, 10, 11 (colour-mapped, true-colour, grey), 15, 16, 24
// and 32 bits, either origin, either direction. Rows are read from the
// source as they are asked for, top first; for run-length files a first
// pass notes where each row starts, so the file is never held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/tga_header.h"
#include "codec/picture.h"
#include "codec/source.h"

namespace korv::codec {

class TgaReader : public RowReader {
 public:
  // Reads the header and colour map, and indexes run-length rows; refuses
  // a kind it does not read (kUnsupported), a damaged file (kFormat) and a
  // picture beyond the budget (kTooLarge, before anything sized by the
  // header is allocated).
  static Expected<std::unique_ptr<TgaReader>> Open(std::unique_ptr<Source> source,
                                                   const Options& options = {});

  const tga::Header& header() const { return header_; }
  uint32_t Width() const override { return header_.width; }
  uint32_t Height() const override { return header_.height; }
  // The next row from the top.
  Status ReadRow(uint8_t* row, PixelOrder order = PixelOrder::kRgb) override;

 private:
  // Where a stored row starts in run-length data: the packet in progress.
  struct RowStart {
    uint64_t offset = 0;  // position of the next byte to read
    uint8_t left = 0;     // pixels of the packet in progress still to come
    bool repeat = false;  // the packet in progress repeats `pixel`
    uint8_t pixel[4] = {};
  };

  explicit TgaReader(std::unique_ptr<Source> source) : source_(std::move(source)) {}
  Status Read(const Options& options);
  Status Index();
  // The next `count` stored pixels of run-length data from `state` into
  // `raw`; false at the end of the source.
  Expected<bool> Unpack(RowStart& state, uint8_t* raw, uint32_t count);
  Expected<bool> ReadByte(uint64_t& offset, uint8_t& byte);
  Status ToPixels(const uint8_t* raw, uint8_t* row, PixelOrder order);

  std::unique_ptr<Source> source_;
  uint64_t fileSize_ = 0;
  tga::Header header_;  // where each picture row and column is stored
  uint32_t pixelBytes_ = 0;
  uint32_t depth_ = 0;
  uint8_t kind_ = 0;  // tga::kColourMapped, kTrueColour or kGrey
  bool runLength_ = false;
  uint64_t dataStart_ = 0;
  uint32_t mapFirst_ = 0;
  std::vector<uint8_t> map_;    // blue, green, red a colour-map entry
  std::vector<RowStart> rows_;  // run-length data: each stored row's start
  std::vector<uint8_t> raw_;
  uint32_t nextRow_ = 0;
  // Bytes of run-length data read ahead, from bufferStart_ on.
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0;
  size_t readAhead_ = 0;
};

}  // namespace korv::codec
