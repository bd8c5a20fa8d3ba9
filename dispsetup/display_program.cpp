/*
 * Runs the display program as a child and turns the way it ended into one of dispsetup's exit
 * statuses. RunDisplayProgram lets go of the port bus, has RunChecked start the command, then
 * waits for the raster counter and sets the mode register before it judges the result. The signal
 * and exit code are read only when the start itself succeeded.
 */
#include "dispsetup/display_program.h"

#include <cstring>
#include <string>

#include "common/fixed_string.h"
#include "common/mouse_setup.h"
#include "common/program_runner.h"
#include "dispsetup/board_preset.h"
#include "dispsetup/dispsetup.h"
#include "dispsetup/graphics_library.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"
#include "pc/ports/bus.h"

namespace dispsetup {
namespace {

// Exit codes of a display program that ended as it should.
constexpr int kAcceptedExitCodes[] = {0, 9};

// Code 9 counts as success just as 0 does, so either makes RunDisplayProgram return kExitDone;
// code 1 gives kExitDisplayProgramFailed.
bool Accepted(int code) {
  for (int accepted : kAcceptedExitCodes) {
    if (code == accepted) return true;
  }
  return false;
}

}  // namespace

int16_t RunChecked(std::string_view commandLine, bool pointingDeviceIsMouse) {
  korv::FixedString<255> command = commandLine;
  // Only the exact value "ON" brings up the prompt; "on" or an unset variable goes straight to the
  // start.
  if (pc::dos::GetEnv("CHKEXEC").value_or("") == "ON") {
    RestoreTextMode();
    if (pointingDeviceIsMouse) korv::SetUpMouseDriver(kDisplayProgramMouseRange);
    pc::dos::ConsoleWriteLine();
    pc::dos::ConsoleWriteLine("Ready to execdos: " + command.str());
    pc::input::ReadKey();
  }
  int16_t status = korv::ExecDos(command);
  if (status != 0) {
    pc::dos::ConsoleWriteLine("Failure to Execdos: " + command.str() +
                              " execdoserror = " + std::to_string(status));
    pc::input::ReadKey();
  }
  return status;
}

korv::Expected<int> RunDisplayProgram(std::string_view commandLine, uint16_t ioBase,
                                      bool pointingDeviceIsMouse) {
  pc::ports::Release();
  int16_t status = RunChecked(commandLine, pointingDeviceIsMouse);
  // A counter that never reads 0 outranks the program's own result: the error goes back at once,
  // the mode register stays unwritten and the status is not looked at.
  if (korv::Status waited = WaitCounterZero(ioBase); !waited) return waited.GetError();
  WriteModeRegister(ioBase, kModeForDisplayProgram);
  if (status != 0) return kExitDisplayProgramNotRun;  // nothing ran: no exit code to judge
  // The signal comes first because a child ended by one has no exit code of its own.
  if (int signal = korv::ChildSignal(); signal != 0) {
    pc::dos::ConsoleWriteLine("Failure to execndl, ended by signal " + std::to_string(signal) +
                              " (" + strsignal(signal) + ")");
    pc::input::ReadKey();
    return kExitDisplayProgramFailed;
  }
  int code = korv::ChildExitCode();
  if (Accepted(code)) return kExitDone;
  pc::dos::ConsoleWriteLine("Failure to execndl, dos_exit_code=" + std::to_string(code));
  pc::input::ReadKey();
  return kExitDisplayProgramFailed;
}

}  // namespace dispsetup
