// 6rntool: converts and shows 6RN pictures from the command line.
#include <string>
#include <vector>

#include "6rntool/sixrntool.h"
#include "pc/dos/dos.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return pc::dos::RunProgram([&] { return sixrntool::Main(arguments); });
}
