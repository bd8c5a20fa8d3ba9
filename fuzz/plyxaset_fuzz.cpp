// tgashow's PLYXASET reader on arbitrary values: every field it fills must
// stay within its limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tgashow/plyxa_parameters.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view value(reinterpret_cast<const char*>(data), size);
  tgashow::PlyxaParameterRecord p;
  tgashow::M8RegisterRecord m8;
  tgashow::StoreStartValues(p, m8);
  int16_t wanted = -1;
  tgashow::ApplyPlyxaSet(value, wanted, p, m8);
  Check(wanted == -1 || wanted == 8 || wanted == 16 || wanted == 24 || wanted == 32);
  Check(p.Xoffset >= -10 && p.Xoffset <= 10);
  Check(p.LinesPerField >= 1 && p.LinesPerField <= 241);
  Check(p.Contrast >= 0 && p.Contrast <= 31 && p.Hue >= 0 && p.Hue <= 31);
  Check(p.Saturation >= 0 && p.Saturation <= 7);
  Check(p.Interlace >= 0 && p.Interlace <= 3);
  Check(m8.Offset >= 0 && m8.Offset <= 255 && m8.Gain >= 0 && m8.Gain <= 255);
  Check(m8.CGAInterlace >= 0 && m8.CGAInterlace <= 3);
  for (size_t start = 0; start <= size; ++start) {
    size_t end = 0;
    tgashow::ParseKeyNumber(value, start, end);
    Check(end >= start && end <= size);
  }
  return 0;
}
