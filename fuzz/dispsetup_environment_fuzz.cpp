// dispsetup's reading of DISPLAYCFG (FindKeyNumber, the resolution table)
// and of PLYXA (its location table). The input is DISPLAYCFG, a zero byte,
// then PLYXA.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/plyxa_jumpers.h"
#include "dispsetup/plyxa_location.h"
#include "dispsetup/resolution.h"

namespace {

// The eight bases from 0x200 to 0x270 in steps of 0x10.
bool IsTailBase(uint16_t ioBase) {
  return ioBase >= 0x200 && ioBase <= 0x270 && ioBase % 0x10 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Without a zero byte the whole input is DISPLAYCFG and PLYXA is empty.
  size_t split = input.find('\0');
  std::string_view config = input.substr(0, split);
  std::string_view plyxa = split == std::string_view::npos ? "" : input.substr(split + 1);

  for (std::string_view key : {"DH", "DV"}) {
    bool failed = false;
    int16_t number = dispsetup::FindKeyNumber(key, config, failed);
    // Two rules hold for any text: a number is read only when its key is present, and a failure
    // returns 0, which CheckResolution relies on to refuse it.
    if (!failed && config.find(key) == std::string_view::npos) std::abort();
    if (failed && number != 0) std::abort();
  }

  dispsetup::PlyxaLocation location = dispsetup::DecodePlyxaLocation(plyxa);
  char first = plyxa.empty() ? '\0' : plyxa[0];
  // Values starting with 2 or 7 must give the same base as the shared decoder; others give 0 or
  // one of the eight bases.
  if (first == '2' || first == '7') {
    uint16_t ioBase = 0, segment = 0;
    korv::DecodePlyxaJumpers(plyxa, ioBase, segment);
    if (location.ioBase != ioBase) std::abort();  // one value, one board
  } else if (location.ioBase != 0 && !IsTailBase(location.ioBase)) {
    std::abort();
  }
  char second = plyxa.size() > 1 ? plyxa[1] : '\0';
  // The view leaves out the literal's terminator, so the '\0' that stands for an empty PLYXA is
  // not found and no segment is expected. "23" and "24" have one, "2" and "25" do not.
  bool rowWithSegment = std::string_view("034678").find(first) != std::string_view::npos ||
                        (first == '2' && (second == '3' || second == '4'));
  if ((location.segment != 0) != rowWithSegment) std::abort();
  return 0;
}
