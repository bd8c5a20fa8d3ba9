// A picture read row by row from a file the encoders do not read byte for
// byte (a TGA stored top row first or right to left, a file of another
// format), offered to the encoders as the uncompressed 24-bit TGA they take: its header,
// then the rows bottom first, so the top row lies at the stream's end and
// is the first the encoders ask for. The rows are decoded from the top
// down, each straight into the bytes the encoders asked for when they
// asked for all of it, else held only until they have taken it: memory
// stays near one window fill, whatever the picture's size.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "imgconv/conv/converters.h"

namespace imgconv {

class PictureStream : public TgaStream {
 public:
  uint32_t Size() const override { return size_; }
  uint32_t Read(uint32_t position, uint8_t* bytes, uint32_t count) override;
  // Why the picture could not be read, once a row has failed.
  const std::string& error() const { return error_; }

 protected:
  void SetPictureSize(uint16_t width, uint16_t height);
  // Row `y` (0 at the top) as blue, green, red, asked for in increasing y
  // from 0; false with error_ set when it cannot be read.
  virtual bool DecodeRow(uint32_t y, uint8_t* bgr) = 0;

  std::string error_;

 private:
  // A row decoded straight into the encoders' bytes, not yet passed.
  static constexpr uint32_t kDecodedInPlace = ~0u;
  struct HeldRow {
    std::unique_ptr<uint8_t[]> bgr;  // none when decoded in place
    uint32_t taken = 0;              // bytes the encoders have read
  };

  uint8_t header_[18] = {};
  uint32_t size_ = 0;
  uint32_t width_ = 0, height_ = 0;
  uint32_t rowBytes_ = 0;
  uint32_t nextRow_ = 0;      // the next row to decode
  uint32_t firstHeld_ = 0;    // picture row of held_.front()
  std::deque<HeldRow> held_;  // rows decoded and not yet wholly taken
  std::vector<std::unique_ptr<uint8_t[]>> spare_;  // buffers of rows taken, for the next ones
};

}  // namespace imgconv
