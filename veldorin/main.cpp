#include "pc/dos/dos.h"
#include "pc/ports/bus.h"
#include "veldorin/veldorin.h"

int main(int argc, char* argv[]) {
  // What this run wires up: the port bus models the PLYXA Plus board. The
  // bus, once first used, closes at the program's end (the PC_TRACE trace
  // is complete then); no screen, event pump or runner display is involved.
  pc::ports::UseFamily(pc::ports::Family::kPlyxaPlus);
  return pc::dos::RunProgram([&] { return korv::veldorin::VeldorinMain(argc, argv); });
}
