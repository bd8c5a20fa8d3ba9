// Arbitrary bytes as a 6RN file through the viewer's reading of it: the
// header's height, width and layout, then the run records (encoded) or the
// pixels (plain) line by line into the 640-pixel line, as many lines as the
// screen has.
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/six_rn.h"
#include "rnview/encoded_lines.h"
#include "rnview/plain_lines.h"

namespace {

template <typename LineReader>
void PaintScreen(const uint8_t* data, size_t size) {
  const uint16_t height = korv::six_rn::HeaderHeight(data);
  const uint16_t width = korv::six_rn::HeaderWidth(data);
  std::vector<uint8_t> fileBuffer(rnview::kFileBufferSize);
  std::vector<uint8_t> line(rnview::kLineBufferSize);
  size_t at = korv::six_rn::kHeaderSize;
  LineReader reader(fileBuffer.data(), int32_t(size - korv::six_rn::kHeaderSize), width,
                    [&](uint8_t* buffer, uint32_t count) {
                      if (count > size - at) return 100;
                      std::memcpy(buffer, data + at, count);
                      at += count;
                      return 0;
                    });
  for (int y = 0; y < rnview::kScreenHeight && y < height; ++y) {
    if (reader.PaintLine(line.data()) != 0) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < korv::six_rn::kHeaderSize) return 0;  // the header read stops the viewer first
  switch (korv::six_rn::HeaderLayout(data)) {
    case korv::six_rn::kEncoded:
      PaintScreen<rnview::EncodedLineReader>(data, size);
      break;
    case korv::six_rn::kPlain:
      PaintScreen<rnview::PlainLineReader>(data, size);
      break;
    default:
      break;
  }
  return 0;
}
