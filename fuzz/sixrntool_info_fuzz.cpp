// 6rntool's 6RN reading on arbitrary files: the check of `info` (the lines
// found from the end of the data), then every line read out as png reads
// it when the check passes, through the descriptor as the tool holds it.
// The input's first 5 bytes give W, H (up to 1023) and the layout byte of
// a 6RN header, the rest is the pixel data.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "6rntool/codec_picture.h"
#include "codec/six_rn.h"
#include "fuzz/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      ScratchFolder() + "/sixrntool-fuzz-" + std::to_string(getpid()) + ".6rn";
  if (size < 5) return 0;
  const uint16_t width = uint16_t(data[0] | (data[1] << 8)) % 1024;
  const uint16_t height = uint16_t(data[2] | (data[3] << 8)) % 1024;
  const auto header = korv::six_rn::MakeHeader(height, width, data[4]);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(header.data(), 1, header.size(), file);
  std::fwrite(data + 5, 1, size - 5, file);
  std::fclose(file);

  sixrntool::Descriptor input;
  input.Take(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (input.get() < 0) return 0;
  auto reader = sixrntool::OpenSixRn(input);
  if (!reader) __builtin_trap();  // a regular file of any header opens
  if (!(*reader)->Index()) {
    if ((*reader)->facts().fault.empty()) __builtin_trap();  // only a fault stops the check
    return 0;
  }
  std::vector<uint8_t> rgb(size_t(3) * width);
  for (uint32_t y = 0; y < height; ++y) {
    if (!(*reader)->ReadRow(rgb.data())) __builtin_trap();  // the check passed it
  }
  return 0;
}
