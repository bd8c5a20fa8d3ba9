// ttf2kq: converts a TrueType font into a KQ font file.
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "ttf2kq/ttf2kq.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return ttf2kq::Ttf2kqMain(words); });
}
