// tgashow's PLYXASET reader on arbitrary values: every field it fills must
// stay within its limits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tgashow/plyxa_parameters.h"

namespace {

// Calls abort rather than assert, so the limits also hold in builds with NDEBUG.
void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view value(reinterpret_cast<const char*>(data), size);
  tgashow::PlyxaParameterRecord p;
  tgashow::M8RegisterRecord m8;
  // Start values go in first, since the checks below also cover fields the value may not mention.
  tgashow::StoreStartValues(p, m8);
  int16_t wanted = -1;
  tgashow::ApplyPlyxaSet(value, wanted, p, m8);
  Check(wanted == -1 || wanted == 8 || wanted == 16 || wanted == 24 || wanted == 32);
  Check(p.xOffset >= -10 && p.xOffset <= 10);
  Check(p.linesPerField >= 1 && p.linesPerField <= 241);
  Check(p.contrast >= 0 && p.contrast <= 31 && p.hue >= 0 && p.hue <= 31);
  Check(p.saturation >= 0 && p.saturation <= 7);
  Check(p.interlace >= 0 && p.interlace <= 3);
  Check(m8.offset >= 0 && m8.offset <= 255 && m8.gain >= 0 && m8.gain <= 255);
  Check(m8.cgaInterlace >= 0 && m8.cgaInterlace <= 3);
  // Start may equal size: with 3 bytes, a parse at 3 must give end 3.
  for (size_t start = 0; start <= size; ++start) {
    // Zeroed each time, so for start above 0 an end left unset fails the check.
    size_t end = 0;
    tgashow::ParseKeyNumber(value, start, end);
    Check(end >= start && end <= size);
  }
  return 0;
}
