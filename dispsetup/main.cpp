// dispsetup: presets an older PLYXA board, then runs the display program.
#include <string>
#include <vector>

#include "dispsetup/dispsetup.h"
#include "pc/dos/dos.h"

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return dispsetup::Main(parameters); });
}
