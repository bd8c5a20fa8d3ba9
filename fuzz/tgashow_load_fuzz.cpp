// tgashow's TGA loader on arbitrary files against a simulated board: the
// first byte picks the board (8-bit, 8-bit with M8, 16, 24 or 32-bit), the
// rest is the whole TGA file. Nothing may be written outside the window.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_folder.h"
#include "tgashow/plyxa_registers.h"
#include "tgashow/tests/board_models.h"
#include "tgashow/tga_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    unsetenv("PLYXA");
    unsetenv("PLYXASET");
    std::string dir = ScratchFolder() + "/tgashow-fuzz-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    return dir + "/in.tga";
  }();
  if (size < 1) return 0;
  struct BoardChoice {
    int depth;
    bool m8;
  };
  constexpr BoardChoice kBoards[] = {{8, false}, {8, true}, {16, false}, {24, false}, {32, false}};
  const BoardChoice& choice = kBoards[data[0] % 5];
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
  }
  tgashow_test::BoardModels& boards = tgashow_test::Boards();
  boards.Reset();
  boards.Add(0x220, 0xA000, choice.depth, choice.m8);
  tgashow::BoardDriver driver;
  driver.GraphInit(-1);
  // The logs would only grow; the loader is what is fuzzed.
  boards.writes.clear();
  boards.reads.clear();
  int result = tgashow::LoadTga(driver, path, int(data[0] / 5) - 1, 0, 0);
  if (result > 0 || result < tgashow::kTgaNoMemory || boards.strayMemoryWrites > 0) abort();
  return 0;
}
