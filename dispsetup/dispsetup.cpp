#include "dispsetup/dispsetup.h"

#include "base/expected.h"
#include "common/fixed_string.h"
#include "dispsetup/board_preset.h"
#include "dispsetup/display_program.h"
#include "dispsetup/graphics_library.h"
#include "dispsetup/plyxa_location.h"
#include "dispsetup/resolution.h"
#include "pc/dos/dos.h"
#include "pc/ports/bus.h"

namespace dispsetup {
namespace {

constexpr char kUsage[] =
    "usage: dispsetup [ARGUMENT]\n"
    "Presets the older PLYXA board's display registers for the display program,\n"
    "then runs \"dalvex.exe ARGUMENT\" from the current directory; without an\n"
    "argument the board is only preset.\n"
    "  DISPLAYCFG  resolution keys, upper case: DH720 DV578, DH740 DV578,\n"
    "              DH720 DV486, DH756 DV486 or DH512 DV482\n"
    "  PLYXA       the board's jumpers: first character 0, 2, 3, 4, 6, 7 or 8\n"
    "              (37: I/O 0x220, memory 0xA000)\n"
    "  ZEL         MOUSE: the mouse is set up again before the CHKEXEC prompt\n"
    "  CHKEXEC     ON: shows the display program's command line and waits for a key\n"
    "Exit status: 0 when preset and the display program ended with 0 or 9; 2 when no\n"
    "raster counter answers at the I/O base within a second; 110 DISPLAYCFG not set,\n"
    "111 unknown resolution, 113 PLYXA not set, 114 the display program not run,\n"
    "115 the display program ended with another code or by a signal.\n";

}  // namespace

int Main(const std::vector<std::string>& parameters) {
  // This run's wiring: the port bus models the PLYXA board and, once first
  // used, closes at the program's end (the boards written back, the
  // PC_TRACE trace complete); the coloured text console, once it sets
  // colours, gives the terminal its own back at the end. No screen, event
  // pump or runner display.
  pc::ports::UseFamily(pc::ports::Family::kPlyxa);
  pc::ports::WireBusClose();
  pc::dos::WireConsoleColourReset();

  if (parameters.size() == 1 && parameters[0] == "--help") {
    pc::dos::ConsoleWrite(kUsage);
    return pc::dos::ConsoleDelivered("dispsetup") ? kExitDone : pc::dos::kLostOutputStatus;
  }
  bool pointingDeviceIsMouse = PointingDeviceIsMouse();
  CheckResolution();
  if (RegisterCgaDriver() < 0) {
    pc::dos::ConsoleWriteLine("CGA driver not registered, system aborted");
    return kExitCgaDriverNotRegistered;
  }
  uint16_t ioBase = ReadPlyxaLocation().ioBase;
  korv::Expected<int> status = kExitDone;
  if (korv::Status preset = PresetBoard(ioBase); !preset) {
    status = preset.GetError();
  } else if (!parameters.empty() && !parameters[0].empty()) {
    korv::FixedString<255> commandLine = kDisplayProgram;
    commandLine += parameters[0];
    status = RunDisplayProgram(commandLine, ioBase, pointingDeviceIsMouse);
  }
  if (!status) {
    pc::dos::ConsoleWriteLine(status.GetError().text);
    return status.GetError().code;
  }
  return *status;
}

}  // namespace dispsetup
