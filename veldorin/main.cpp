// veldorin: brings a PLYXA+ board into a working video mode from an INI file.
#include "pc/dos/dos.h"
#include "veldorin/veldorin.h"

int main(int argc, char* argv[]) {
  return pc::dos::RunProgram([&] { return korv::veldorin::VeldorinMain(argc, argv); });
}
