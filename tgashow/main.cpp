// tgashow: programs an older PLYXA board and loads a TGA picture into it.
#include "pc/dos/dos.h"
#include "tgashow/tgashow.h"

int main(int argc, char** argv) {
  return pc::dos::RunProgram([&]() -> int { tgashow::TgashowMain(argc, argv); });
}
