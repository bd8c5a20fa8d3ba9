// The TGA header checks of imgconv on arbitrary files: the input is the
// whole TGA file, converted to an encoded 6RN with 64 KB of extended
// memory.
#include <cstdint>
#include <string>

#include "fuzz/conversion_fuzz.h"
#include "imgconv/conv/converters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = conversion_fuzz::WorkFolder("tga-fuzz-");
  const std::string in = dir + "/in.tga", out = dir + "/out.6rn";
  conversion_fuzz::WriteInput(in, data, size);
  conversion_fuzz::QuietUi ui;
  conversion_fuzz::CheckConverted(imgconv::ConvertTgaToEncoded6rn(
      imgconv::LongPath(std::string_view(in)), imgconv::LongPath(std::string_view(out)), ui));
  return 0;
}
