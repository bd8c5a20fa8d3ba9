// The TGA header checks of imgconv on arbitrary files: the input is the
// whole TGA file, converted to an encoded 6RN with 64 KB of extended
// memory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "imgconv/conv/converters.h"
#include "imgconv/conv/image_store.h"
#include "pc/dos/dos.h"

namespace {

class QuietUi : public imgconv::ConversionUi {
 public:
  void ShowStatus(int16_t, std::string_view, bool) override {}
  void ShowBox(Box, std::string_view, std::string_view, std::string_view) override {}
  bool PollKey(uint8_t&) override { return false; }
  void DeleteStoppedOutput(std::string_view path) override { pc::dos::Delete(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    setenv("PC_XMS_KB", "64", 1);
    imgconv::DetectXmsDriver();
    std::string d = "/tmp/tga-fuzz-" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d;
  }();
  const std::string in = dir + "/in.tga", out = dir + "/out.6rn";
  if (FILE* f = fopen(in.c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
  QuietUi ui;
  pc::dos::RunProgram([&] {
    imgconv::ConvertTgaToEncoded6rn(imgconv::LongPath(std::string_view(in)),
                                    imgconv::LongPath(std::string_view(out)), ui);
    return 0;
  });
  return 0;
}
