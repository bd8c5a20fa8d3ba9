// Writing an uncompressed TGA of 24 or 32 bits from rows given top first.
// Top-first files (descriptor bit 5) stream to any sink; bottom-first
// files, as imgconv writes them, put each row where it belongs, so they
// need a sink that can seek. At 32 bits every alpha byte is 255 (what a
// 6RN writer always stores), the descriptor giving 8 alpha bits.
#pragma once

#include <cstdint>
#include <vector>

#include "base/expected.h"
#include "codec/sink.h"
#include "codec/six_rn_writer.h"

namespace korv::codec {

class TgaWriter {
 public:
  // Writes the header; a bottom-first file on a sink that cannot seek is
  // refused (kArgument). The sink outlives the writer.
  static Expected<TgaWriter> Start(Sink& sink, uint16_t width, uint16_t height, bool bits32,
                                   bool bottomFirst);

  // The next row from the top (kRgb or kBgr; kBgra's fourth byte is not taken).
  Status WriteRow(const uint8_t* pixels, RowFormat format = RowFormat::kRgb);
  // After the last row; fewer rows than the height is a kArgument error.
  Status Finish();

 private:
  TgaWriter(Sink& sink, uint16_t width, uint16_t height, bool bits32, bool bottomFirst);

  Sink* sink_;
  uint32_t width_, height_;
  uint32_t pixelBytes_;
  bool bottomFirst_;
  uint32_t rows_ = 0;
  std::vector<uint8_t> row_;
};

}  // namespace korv::codec
