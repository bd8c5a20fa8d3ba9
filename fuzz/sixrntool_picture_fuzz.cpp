// 6rntool's TGA (the codec's reader behind the tool's picture stream), PNG
// and JPEG readers on arbitrary files: the header, colour map and
// run-length index when the file is opened, then the whole picture read as
// the encoders read it (the header, then window fills from the end of
// the stream towards its start, each in 64000-byte chunks).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "6rntool/codec_picture.h"
#include "6rntool/png_jpeg.h"
#include "6rntool/png_jpeg/png_jpeg_table.h"
#include "codec/source.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      ScratchFolder() + "/sixrntool-picture-fuzz-" + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  std::unique_ptr<imgconv::PictureStream> picture;
  sixrntool::UseLinkedPngJpeg(sixrntool::PngJpegTable());
  const bool png = sixrntool::LooksLikePng(data, size);
  if (png || sixrntool::LooksLikeJpeg(data, size)) {
    auto loaded = sixrntool::OpenPngOrJpeg(png, path);
    if (loaded) picture = std::move(*loaded);
  } else {
    auto tga = sixrntool::OpenCodecTga(korv::codec::MemorySource(data, size));
    if (tga) picture = std::move(*tga);
  }
  if (picture == nullptr) return 0;
  const uint32_t total = picture->Size();
  if (total > (4u << 20)) return 0;  // large pictures only take longer
  uint8_t header[18];
  if (picture->Read(0, header, sizeof header) != sizeof header) __builtin_trap();
  constexpr uint32_t kWindow = 65536, kChunk = 64000;
  std::vector<uint8_t> chunk(kChunk);
  for (uint32_t remaining = total - 18; remaining > 0;) {
    const uint32_t count = std::min(kWindow, remaining);
    const uint32_t from = 18 + remaining - count;
    for (uint32_t at = 0; at < count;) {
      const uint32_t n = std::min(kChunk, count - at);
      const uint32_t got = picture->Read(from + at, chunk.data(), n);
      if (got < n) {
        if (picture->error().empty()) __builtin_trap();  // a short read names its cause
        return 0;
      }
      at += n;
    }
    remaining -= count;
  }
  return 0;
}
