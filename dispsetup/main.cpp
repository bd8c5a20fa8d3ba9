#include <string>
#include <vector>

#include "dispsetup/dispsetup.h"
#include "pc/dos/dos.h"
#include "pc/ports/bus.h"

int main(int argc, char** argv) {
  // What this run wires up: the port bus models the PLYXA board. Each
  // device adds its end-of-program hook on first use: the bus closes (the
  // PC_TRACE trace is complete then), the coloured text console gives the
  // terminal its colours back. No screen, event pump or runner display.
  pc::ports::UseFamily(pc::ports::Family::kPlyxa);
  std::vector<std::string> parameters(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return dispsetup::Main(parameters); });
}
