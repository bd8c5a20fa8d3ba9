// Writing a 6RN picture from rows, top first: the header as imgconv writes
// it, then the rows through the one row writer (six_rn_rows.h), so the
// bytes are imgconv's for every picture imgconv converts.
#pragma once

#include <cstdint>
#include <vector>

#include "base/expected.h"
#include "codec/sink.h"

namespace korv::codec {

// How rows are given to the writers.
enum class RowFormat {
  kRgb,   // red, green, blue
  kBgr,   // blue, green, red (a TGA's order)
  kBgra,  // blue, green, red and a byte the 6RN does not take
};

class SixRnWriter {
 public:
  static constexpr uint32_t kPieceSize = 60000;  // bytes handed to the sink at a time

  // Writes the header at once; a picture of no pixels is refused
  // (kArgument), as imgconv refuses it. The sink outlives the writer.
  static Expected<SixRnWriter> Start(Sink& sink, uint16_t width, uint16_t height, bool encoded);

  // The next row, top first.
  Status WriteRow(const uint8_t* pixels, RowFormat format = RowFormat::kRgb);
  // After the last row: the rest of the output. Fewer rows than the height
  // is a kArgument error, the bytes written so far stay.
  Status Finish();

  // What the row writer needs of its output.
  uint8_t* Piece() { return piece_.data(); }
  Status WritePiece();
  uint32_t fill = 0;

 private:
  SixRnWriter(Sink& sink, uint16_t width, uint16_t height, bool encoded);

  Sink* sink_;
  uint32_t width_, height_;
  bool encoded_;
  uint32_t rows_ = 0;
  std::vector<uint8_t> piece_;
  std::vector<uint8_t> row_;  // a row as blue, green, red, with the byte read behind it
};

}  // namespace korv::codec
