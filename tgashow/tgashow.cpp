#include "tgashow/tgashow.h"

#include <algorithm>
#include <string_view>

#include "pc/dos/dos.h"
#include "pc/ports/bus.h"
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

constexpr char kHelp[] =
    "usage: tgashow NAME X Y PAGE\n"
    "Loads the TGA file NAME (.tga when it has no extension) into the frame memory of a\n"
    "PLYXA board with its top left corner at X, Y, after programming the board from\n"
    "PLYXASET; PAGE is the frame page (0). PLYXA gives the board's I/O base and\n"
    "memory segment; without it the board is searched for.\n";

}  // namespace

void TgashowMain(int argc, const char* const* argv) {
  // This run's wiring: the port bus models the PLYXA board and, once first
  // used, closes at the program's end (the boards written back, the
  // PC_TRACE trace complete). No screen, event pump, runner display or
  // console colours.
  pc::ports::UseFamily(pc::ports::Family::kPlyxa);
  pc::ports::WireBusClose();

  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    pc::dos::ConsoleWrite(kHelp);
    pc::dos::Terminate(pc::dos::ConsoleDelivered("tgashow") ? kExitLoaded
                                                            : pc::dos::kLostOutputStatus);
  }
  if (argc < 5) {
    pc::dos::ConsoleWriteLine("USAGE: TGASHOW NAME X Y PAGE");
    pc::dos::Terminate(kExitUsage);
  }
  pc::dos::ProgramInputs({argv[1], TgaFileName(argv[1])});
  BoardDriver driver;
  int status = kExitLoaded;
  if (driver.GraphInit(-1) == -1) {
    pc::dos::ConsoleWriteLine("RASTER COUNTER IS INOPERATIVE - I/O SETTING MAY BE IN ERROR");
    DumpParameters(driver.parameters, driver.m8, "GRAPHINIT FAILED");
    status = kExitRasterCounterInoperative;
  }
  switch (LoadTga(driver, argv[1], ParseDecimal(argv[2]), ParseDecimal(argv[3]),
                  ParseDecimal(argv[4]))) {
    case kTgaNotFound:
      pc::dos::ConsoleWriteLine("IMAGE NOT FOUND");
      status = kExitImageNotFound;
      break;
    case kTgaFormatError:
      pc::dos::ConsoleWriteLine("IMAGE FORMAT ERROR");
      status = kExitImageFormatError;
      break;
    case kTgaNoMemory:
      pc::dos::ConsoleWriteLine("INSUFFICIENT MEMORY TO PROCESS IMAGE");
      status = kExitInsufficientMemory;
      break;
    default:
      break;
  }
  pc::dos::Terminate(status);
}

}  // namespace tgashow
