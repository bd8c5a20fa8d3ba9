#include "pc/dos/dos.h"
#include "pc/ports/bus.h"
#include "veldorin/veldorin.h"

int main(int argc, char* argv[]) {
  pc::ports::UseFamily(pc::ports::Family::kPlyxaPlus);
  return pc::dos::RunProgram([&] { return korv::veldorin::VeldorinMain(argc, argv); });
}
