#include "pc/dos/dos.h"
#include "pc/ports/bus.h"
#include "tgashow/tgashow.h"

int main(int argc, char** argv) {
  pc::ports::UseFamily(pc::ports::Family::kPlyxa);
  return pc::dos::RunProgram([&]() -> int { tgashow::TgashowMain(argc, argv); });
}
