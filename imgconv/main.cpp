// imgconv: converts TGA and 6RN files through the conversion form.
#include <string>
#include <vector>

#include "imgconv/program/imgconv.h"
#include "pc/dos/dos.h"

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return imgconv::Main(parameters); });
}
