#include <string>
#include <vector>

#include "dispsetup/dispsetup.h"
#include "pc/dos/dos.h"
#include "pc/ports/bus.h"

int main(int argc, char** argv) {
  pc::ports::UseFamily(pc::ports::Family::kPlyxa);
  std::vector<std::string> parameters(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return dispsetup::Main(parameters); });
}
