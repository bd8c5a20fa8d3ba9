// ttf2kq on arbitrary bytes as the font file: whatever they hold, the run
// ends with an exit code, reads only the file's bytes and writes only
// inside its buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/scratch_folder.h"
#include "pc/dos/dos.h"
#include "ttf2kq/ttf2kq.h"

namespace {

// A folder of this process's own, without "." in its path.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = ScratchFolder() + "/ttf2kqfuzzXXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = Folder() + "/font.ttf";
  const std::string output = Folder() + "/font.fnt";
  FILE* file = fopen(input.c_str(), "wb");
  if (file == nullptr) return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  pc::dos::RunProgram([&] { return ttf2kq::Ttf2kqMain({input, output, "-s"}); });
  unlink(output.c_str());
  return 0;
}
