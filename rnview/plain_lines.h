// The plain (type 2) 6RN layout as the viewer reads it: 4-byte pixels (red,
// green, blue, alpha) taken through the same 65532-byte file buffer as the
// encoded layout, painted line by line into a line of 640 screen pixels.
#pragma once

#include <cstdint>

#include "rnview/picture_data.h"

namespace rnview {

class PlainLineReader {
 public:
  // `bytesLeft`: the pixel data still in the file (its size less the header).
  PlainLineReader(uint8_t* fileBuffer, int32_t bytesLeft, uint16_t width, ReadFile read);

  // Paints the next line into `line` (kLineBufferSize bytes): its first 640
  // pixels at most; the rest of a wider line is read and dropped. Returns 0
  // or a DOS error number: kDiskReadError when the file ends before the
  // line is complete.
  int PaintLine(uint8_t* line);

 private:
  PictureData data_;
  uint16_t width_;
};

}  // namespace rnview
