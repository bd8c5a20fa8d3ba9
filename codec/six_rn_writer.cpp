/*
 * Sends the header, then turns rows into plain pixels or run records that collect in one piece,
 * which goes to the sink each time it fills. Start comes first, WriteRow once for each row of the
 * height, then Finish, without which the last part of the picture stays in the piece. The row
 * writers share `fill` with this class and call back its WritePiece.
 */
#include "codec/six_rn_writer.h"

#include "codec/errors.h"
#include "codec/picture.h"
#include "codec/six_rn.h"
#include "codec/six_rn_rows.h"

namespace korv::codec {

Expected<SixRnWriter> SixRnWriter::Start(Sink& sink, uint16_t width, uint16_t height,
                                         bool encoded) {
  if (width == 0 || height == 0) {
    return Fail(ErrorCode::kArgument, "a picture of " + Number(width) + " x " + Number(height) +
                                          " pixels is not written");
  }
  // MakeHeader takes the height before the width, the reverse of Start.
  const six_rn::Header header =
      six_rn::MakeHeader(height, width, encoded ? six_rn::kEncoded : six_rn::kPlain);
  KORV_TRY(sink.Write(header.data(), header.size()));
  return SixRnWriter(sink, width, height, encoded);
}

// A record is written at every pixel before it is known to be kept, so the piece has six bytes to
// spare. A row of 7 pixels takes 22 bytes, its last pixel being loaded from bytes 18 to 21.
SixRnWriter::SixRnWriter(Sink& sink, uint16_t width, uint16_t height, bool encoded)
    : sink_(&sink),
      width_(width),
      height_(height),
      encoded_(encoded),
      piece_(kPieceSize + six_rn::kRecordSize),
      row_(size_t(width) * 3 + 1) {}

Status SixRnWriter::WritePiece() {
  KORV_TRY(sink_->Write(piece_.data(), fill));
  fill = 0;
  return {};
}

Status SixRnWriter::WriteRow(const uint8_t* pixels, RowFormat format) {
  if (rows_ == height_) {
    return Fail(ErrorCode::kArgument, "all " + Number(height_) + " rows are written");
  }
  ++rows_;
  // Four-byte pixels need no copy: the load of the last one ends with the row.
  if (format == RowFormat::kBgra) {
    return encoded_ ? six_rn::AppendEncodedRow<4>(pixels, width_, *this, kPieceSize)
                    : six_rn::AppendPlainRow<4>(pixels, width_, *this, kPieceSize);
  }
  // Copied, so that a readable byte follows the row's last pixel.
  const int red = format == RowFormat::kRgb ? 0 : 2, blue = 2 - red;
  for (uint32_t x = 0; x < width_; ++x) {
    row_[3 * x] = pixels[3 * x + blue];
    row_[3 * x + 1] = pixels[3 * x + 1];
    row_[3 * x + 2] = pixels[3 * x + red];
  }
  return encoded_ ? six_rn::AppendEncodedRow<3>(row_.data(), width_, *this, kPieceSize)
                  : six_rn::AppendPlainRow<3>(row_.data(), width_, *this, kPieceSize);
}

Status SixRnWriter::Finish() {
  if (fill > 0) KORV_TRY(WritePiece());
  if (rows_ < height_) {
    return Fail(ErrorCode::kArgument,
                "only " + Number(rows_) + " of " + Number(height_) + " rows were written");
  }
  return {};
}

}  // namespace korv::codec
