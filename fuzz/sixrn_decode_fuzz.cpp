// The 6RN decode of imgconv on arbitrary files: the input's first 5 bytes
// give W, H and the layout byte of a 6RN header, the rest is the pixel
// data. 64 KB of extended memory, so lines straddle window refills.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/six_rn.h"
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
    std::string d = "/tmp/sixrn-fuzz-" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d;
  }();
  if (size < 5) return 0;
  uint16_t width = uint16_t(data[0] | (data[1] << 8)) % 2048;
  uint16_t height = uint16_t(data[2] | (data[3] << 8)) % 2048;
  uint8_t layout = data[4] % 2 ? korv::six_rn::kEncoded : korv::six_rn::kPlain;
  auto header = korv::six_rn::MakeHeader(height, width, layout);
  std::vector<uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), data + 5, data + size);
  const std::string in = dir + "/in.6rn", out = dir + "/out.tga";
  if (FILE* f = fopen(in.c_str(), "wb")) {
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
  }
  QuietUi ui;
  pc::dos::RunProgram([&] {
    imgconv::Convert6rnToTga(imgconv::LongPath(std::string_view(in)),
                             imgconv::LongPath(std::string_view(out)), data[4] & 2, ui);
    return 0;
  });
  return 0;
}
