/*
 * Expands run records into screen pixels one line at a time, drawing the records from the file
 * buffer through PictureData; a line begins at a fresh record, wherever the previous line's last
 * run ended.
 */
#include "rnview/encoded_lines.h"

#include <algorithm>
#include <utility>

#include "codec/six_rn.h"
#include "pc/gx/gx.h"

namespace rnview {

EncodedLineReader::EncodedLineReader(uint8_t* fileBuffer, int32_t bytesLeft, uint16_t width,
                                     ReadFile read)
    : data_(fileBuffer, bytesLeft, std::move(read)), width_(width) {}

int EncodedLineReader::PaintLine(uint8_t* line) {
  // The painted part ends at the width, and at the screen's edge.
  const int32_t lastPainted = std::min<int32_t>(width_, kScreenWidth);
  int32_t x = 1;  // 1-based pixel position
  do {
    const uint8_t* bytes = nullptr;
    if (int error = data_.Next(korv::six_rn::kRecordSize, bytes); error != 0) return error;
    korv::six_rn::Record record = korv::six_rn::ReadRecord(bytes);

    uint32_t pixel = 0;
    pc::gx::PackColour(record.red, record.green, record.blue, pixel);
    // At x = 600 a run of 100 in a 700-wide picture ends at 640, not 699; a run of 0 paints
    // nothing and leaves x where it was.
    int32_t end = std::min<int32_t>(x + record.count - 1, lastPainted);
    for (int32_t p = x; p <= end; ++p) {
      uint8_t* at = line + 3 * (p - 1);
      at[0] = uint8_t(pixel);
      at[1] = uint8_t(pixel >> 8);
      at[2] = uint8_t(pixel >> 16);
    }
    x += record.count;
  } while (x <= width_);
  return 0;
}

}  // namespace rnview
