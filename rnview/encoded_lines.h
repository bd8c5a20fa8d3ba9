// The encoded (type 11) 6RN layout as the viewer reads it: run records
// taken through a 65532-byte file buffer, painted line by line into a line
// of 640 screen pixels of 3 bytes, packed through the kit's colour order.
#pragma once

#include <cstdint>

#include "rnview/picture_data.h"

namespace rnview {

class EncodedLineReader {
 public:
  // `bytesLeft`: the pixel data still in the file (its size less the header).
  EncodedLineReader(uint8_t* fileBuffer, int32_t bytesLeft, uint16_t width, ReadFile read);

  // Paints the next line into `line` (kLineBufferSize bytes), over what the
  // line before left there. Records are taken until they cover the width;
  // only pixels up to the width and the screen's edge are painted, the rest
  // of a record is dropped. Returns 0 or a DOS error number: kDiskReadError
  // when the file ends before the line is complete.
  int PaintLine(uint8_t* line);

 private:
  PictureData data_;
  uint16_t width_;
};

}  // namespace rnview
