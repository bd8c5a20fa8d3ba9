#include "tgashow/tgashow.h"

#include <algorithm>

#include "pc/dos/dos.h"
#include "tgashow/parameter_dump.h"
#include "tgashow/plyxa_registers.h"
#include "tgashow/tga_loader.h"

namespace tgashow {
namespace {

// Decimal the standard way: leading blanks, an optional sign, digits;
// anything else ends the number. Far-off values are held at a bound that
// still lies off the frame.
int ParseDecimal(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = std::min(value * 10 + (*text - '0'), 1L << 20);
  return int(negative ? -value : value);
}

}  // namespace

void TgashowMain(int argc, const char* const* argv) {
  if (argc < 5) {
    pc::dos::ConsoleWriteLine("USAGE: TGASHOW NAME X Y PAGE");
    pc::dos::Terminate(0);
  }
  if (GraphInit(-1) == -1) {
    pc::dos::ConsoleWriteLine("RASTER COUNTER IS INOPERATIVE - I/O SETTING MAY BE IN ERROR");
    DumpParameters("GRAPHINIT FAILED");
  }
  switch (LoadTga(argv[1], ParseDecimal(argv[2]), ParseDecimal(argv[3]), ParseDecimal(argv[4]))) {
    case kTgaNotFound:
      pc::dos::ConsoleWriteLine("IMAGE NOT FOUND");
      break;
    case kTgaFormatError:
      pc::dos::ConsoleWriteLine("IMAGE FORMAT ERROR");
      break;
    case kTgaNoMemory:
      pc::dos::ConsoleWriteLine("INSUFFICIENT MEMORY TO PROCESS IMAGE");
      break;
    default:
      break;
  }
  pc::dos::Terminate(0);
}

}  // namespace tgashow
