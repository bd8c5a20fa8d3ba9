// An uncompressed 24- or 32-bit TGA stored top row first or right to left,
// handed to the encoders upright: its rows are read one at a time, in the
// order the picture needs them, and offered as the bottom-first,
// left-to-right 24-bit file the encoders take.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/tga_header.h"
#include "imgconv/conv/picture_stream.h"
#include "pc/dos/dos.h"

namespace imgconv {

class UprightTga : public PictureStream {
 public:
  UprightTga() = default;
  UprightTga(const UprightTga&) = delete;
  UprightTga& operator=(const UprightTga&) = delete;
  ~UprightTga() override;

  // The file whose header is `header`, already found convertible and with
  // all its pixel data in the file. A file that cannot be opened is a DOS
  // failure.
  korv::Status Open(std::string_view dosPath, const korv::tga::Header& header);

 protected:
  bool DecodeRow(uint32_t y, uint8_t* bgr) override;

 private:
  korv::tga::Header header_;
  pc::dos::Handle handle_ = 0;
  bool open_ = false;
  std::vector<uint8_t> stored_;  // one row as the file stores it
};

}  // namespace imgconv
