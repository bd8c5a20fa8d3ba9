// veldorin's INI reader and its distributors on any bytes: no read beyond
// the buffer, no slot beyond the 150.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "veldorin/ini_reader.h"
#include "veldorin/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korv::veldorin;
  Records run{};
  run.board.memLoc = 0xA000;
  ReadIniText(std::string_view(reinterpret_cast<const char*>(data), size), run);
  DistributeIniValues(run);
  return 0;
}
