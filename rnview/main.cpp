// rnview: shows an encoded 6RN file on the true-colour screen.
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "rnview/rnview.h"

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return rnview::Main(parameters); });
}
