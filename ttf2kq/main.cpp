#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "ttf2kq/ttf2kq.h"

int main(int argc, char** argv) {
  // This run installs no hooks: no screen, ports, event pump or runner
  // display; the DOS layer only flushes its output at the end.
  std::vector<std::string> words(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return ttf2kq::Ttf2kqMain(words); });
}
