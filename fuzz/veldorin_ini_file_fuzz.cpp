// veldorin's INI reading as the program does it: the bytes are a file,
// read through the DOS layer's handle in the reader's 512-byte pieces, so
// lines that straddle a piece and a file that ends mid-line are reached;
// then the distributors into the records.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/scratch_folder.h"
#include "pc/dos/dos.h"
#include "veldorin/ini_reader.h"
#include "veldorin/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korv::veldorin;
  static const std::string path =
      ScratchFolder() + "/veldorin-ini-fuzz-" + std::to_string(getpid()) + ".ini";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  Records run{};
  run.board.memLoc = 0xA000;
  pc::dos::Handle cfg = -1;
  if (pc::dos::Open(path, pc::dos::Access::kRead, cfg) != pc::dos::kOk) return 0;
  korv::Status read = ReadFile(cfg, run);
  pc::dos::Close(cfg);
  if (read) DistributeIniValues(run);
  return 0;
}
