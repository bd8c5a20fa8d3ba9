// The input script parser: any bytes give events or an error with a line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/input/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<pc::input::ScriptEvent> events;
  std::string error;
  pc::input::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size), events,
                         error);
  return 0;
}
