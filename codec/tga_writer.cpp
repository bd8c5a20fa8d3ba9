/*
 * Turns rows given top first into an uncompressed true-colour TGA. Start writes the header and
 * hands back the writer; WriteRow then reorders each row into one reused row buffer and sends it
 * to the sink, and Finish checks that the count of rows reached the height.
 */
#include "codec/tga_writer.h"

#include "base/tga_header.h"
#include "codec/errors.h"
#include "codec/picture.h"
#include "codec/six_rn.h"

namespace korv::codec {

Expected<TgaWriter> TgaWriter::Start(Sink& sink, uint16_t width, uint16_t height, bool bits32,
                                     bool bottomFirst) {
  if (bottomFirst && !sink.CanSeek()) {
    return Fail(ErrorCode::kArgument, "a bottom-first TGA needs an output that can seek");
  }
  tga::Header h;
  h.imageType = tga::kTrueColour;
  h.width = width;
  h.height = height;
  h.pixelDepth = bits32 ? 32 : 24;
  // The low bits give the alpha depth and kTopFirst the origin, so a 32-bit bottom-first file gets
  // 8 and a 24-bit one gets 0.
  h.descriptor = uint8_t((bits32 ? 8 : 0) | (bottomFirst ? 0 : tga::kTopFirst));
  uint8_t bytes[tga::kHeaderSize];
  tga::EncodeHeader(h, bytes);
  KORV_TRY(sink.Write(bytes, sizeof bytes));
  return TgaWriter(sink, width, height, bits32, bottomFirst);
}

TgaWriter::TgaWriter(Sink& sink, uint16_t width, uint16_t height, bool bits32, bool bottomFirst)
    : sink_(&sink),
      width_(width),
      height_(height),
      pixelBytes_(bits32 ? 4 : 3),
      bottomFirst_(bottomFirst),
      row_(size_t(width) * pixelBytes_) {}

Status TgaWriter::WriteRow(const uint8_t* pixels, RowFormat format) {
  if (rows_ == height_) {
    return Fail(ErrorCode::kArgument, "all " + Number(height_) + " rows are written");
  }
  const uint32_t in = format == RowFormat::kBgra ? 4 : 3;
  // TGA stores blue, green, red. Red sits at index 0 for kRgb and at 2 otherwise, and blue takes
  // the opposite end.
  const int red = format == RowFormat::kRgb ? 0 : 2, blue = 2 - red;
  for (uint32_t x = 0; x < width_; ++x) {
    uint8_t* out = &row_[size_t(x) * pixelBytes_];
    const uint8_t* pixel = pixels + size_t(x) * in;
    out[0] = pixel[blue];
    out[1] = pixel[1];
    out[2] = pixel[red];
    if (pixelBytes_ == 4) out[3] = six_rn::kAlpha;
  }
  if (bottomFirst_) {
    // With width 2, height 3 and 24 bits, a row is 6 bytes: the first goes 12 bytes past the
    // header, the last directly after it. The check on entry keeps the subtraction from wrapping.
    const uint64_t at = tga::kHeaderSize + uint64_t(height_ - 1 - rows_) * row_.size();
    KORV_TRY(sink_->WriteAt(at, row_.data(), row_.size()));
  } else {
    KORV_TRY(sink_->Write(row_.data(), row_.size()));
  }
  ++rows_;
  return {};
}

Status TgaWriter::Finish() {
  if (rows_ < height_) {
    return Fail(ErrorCode::kArgument,
                "only " + Number(rows_) + " of " + Number(height_) + " rows were written");
  }
  return {};
}

}  // namespace korv::codec
