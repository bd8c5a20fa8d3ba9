// rnview: shows an encoded 6RN file on the true-colour screen.
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "rnview/rnview.h"

int main(int argc, char** argv) {
  // What this run wires up is only the screen's own: once the kit starts
  // it, the screen pumps the window's events, takes the input script's
  // snapshots and the one at the end (PC_SNAPSHOT). No runner display
  // (rnview runs no other program), no ports.
  std::vector<std::string> parameters(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return rnview::Main(parameters); });
}
