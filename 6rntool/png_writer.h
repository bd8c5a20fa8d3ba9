// Writing a picture as an 8-bit RGB PNG through libpng, one row at a time,
// so a picture of any size needs the memory of one row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sixrntool {

// Gives row after row, top first, 3 bytes a pixel; false with `error` set
// stops the writing.
class PngRowSource {
 public:
  virtual ~PngRowSource() = default;
  virtual bool NextRow(uint8_t* rgb, std::string& error) = 0;
};

// False with `error` set when libpng or the source fails.
bool WritePng(std::FILE* file, uint32_t width, uint32_t height, PngRowSource& rows,
              std::string& error);

}  // namespace sixrntool
