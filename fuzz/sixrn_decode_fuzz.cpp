// The 6RN decode of imgconv on arbitrary files: the input's first 5 bytes
// give W, H and the layout byte of a 6RN header, the rest is the pixel
// data. 64 KB of extended memory, so lines straddle window refills.
#include <cstdint>
#include <string>
#include <vector>

#include "codec/six_rn.h"
#include "fuzz/conversion_fuzz.h"
#include "imgconv/conv/converters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = conversion_fuzz::WorkFolder("sixrn-fuzz-");
  if (size < 5) return 0;
  uint16_t width = uint16_t(data[0] | (data[1] << 8)) % 2048;
  uint16_t height = uint16_t(data[2] | (data[3] << 8)) % 2048;
  uint8_t layout = data[4] % 2 ? korv::six_rn::kEncoded : korv::six_rn::kPlain;
  auto header = korv::six_rn::MakeHeader(height, width, layout);
  std::vector<uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), data + 5, data + size);
  const std::string in = dir + "/in.6rn", out = dir + "/out.tga";
  conversion_fuzz::WriteInput(in, file.data(), file.size());
  conversion_fuzz::QuietUi ui;
  conversion_fuzz::CheckConverted(imgconv::Convert6rnToTga(imgconv::LongPath(std::string_view(in)),
                                                           imgconv::LongPath(std::string_view(out)),
                                                           data[4] & 2, ui));
  return 0;
}
