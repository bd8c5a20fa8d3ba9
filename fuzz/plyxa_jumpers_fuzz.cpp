// The PLYXA value: any bytes decode to some port base and segment.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/plyxa_jumpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint16_t ioBase = 0;
  uint16_t memLoc = 0;
  korv::DecodePlyxaJumpers(std::string_view(reinterpret_cast<const char*>(data), size), ioBase,
                           memLoc);
  return 0;
}
