// The rows of a picture that a system library decodes (a PNG, a JPEG), from
// the top down, as blue, green, red: what the PNG and JPEG module hands
// 6rntool, which offers them to the encoders as the TGA they take.
#pragma once

#include <cstdint>
#include <string>

namespace sixrntool {

class DecodedRows {
 public:
  DecodedRows() = default;
  DecodedRows(const DecodedRows&) = delete;
  DecodedRows& operator=(const DecodedRows&) = delete;
  virtual ~DecodedRows() = default;

  uint16_t width() const { return width_; }
  uint16_t height() const { return height_; }
  // Row `y` (0 at the top) into 3 * width() bytes, asked for in increasing
  // y from 0; false with error() set when it cannot be read.
  virtual bool DecodeRow(uint32_t y, uint8_t* bgr) = 0;
  // Why a row could not be read.
  const std::string& error() const { return error_; }

 protected:
  void SetPictureSize(uint16_t width, uint16_t height) {
    width_ = width;
    height_ = height;
  }

  std::string error_;

 private:
  uint16_t width_ = 0, height_ = 0;
};

}  // namespace sixrntool
