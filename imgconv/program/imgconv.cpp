/*
 * Runs the program from start-up to the hand-over to s.exe. Main fills one Settings object step by
 * step and passes it to the stages, so the order of calls matters: the environment comes first,
 * then the heap blocks and the graphics, then the configuration files, whose directories the
 * helper program and the form need. After the form the heap blocks go back and CheckHeap compares
 * the free heap with the baseline. A request for help is answered before the graphics start.
 */
#include "imgconv/program/imgconv.h"

#include <string>

#include "common/program_heap.h"
#include "common/program_runner.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/program/configuration_files.h"
#include "imgconv/program/convert_form.h"
#include "imgconv/program/environment_checks.h"
#include "imgconv/program/screen_ui.h"
#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/pointer.h"
#include "imgconv/shell/runner_notices.h"
#include "imgconv/shell/screen_setup.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"
#include "pc/gx/gx.h"

namespace imgconv {
namespace {

constexpr std::string_view kUsage =
    "imgconv [true]: converts TGA files to 6RN and back through a form on the\n"
    "640x480 screen; with true, asks before each file. Reads USRFL.ZEL and\n"
    "DEFAULTS.ZEL from the current directory; runs kovremat.com from the\n"
    "program directory; at the end hands over to s.exe with 10.\n";

void StartProgram(Settings& settings) {
  settings.productName = "KORV";
  settings.startDirectory = pc::dos::CurrentDirectory();
  settings.messageBoxColumn = 20;
  settings.messageBoxRow = 10;
  settings.windowPool = nullptr;
  // The stop for a missing USRFL.ZEL reads this to decide whether to set up the mouse, so it must
  // be known before the files are read.
  settings.pointingDevice = ReadZelVariable(settings);
  CheckDisplayCfg(settings);
}

// Needs kitWorkBuffer already allocated. The buffer is handed over first, then the VESA driver is
// selected if USEVESA is "yes" in any letter case, and only then is the kit initialised.
void SetUpKit(Settings& settings) {
  GxHalt(settings, "gxsetbuffer",
         pc::gx::SetWorkBuffer(settings.kitWorkBuffer, kKitWorkBufferSize));
  std::string vesa = pc::dos::GetEnv("USEVESA").value_or("");
  for (char& c : vesa) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (vesa == "YES") pc::gx::SelectDriver(pc::gx::kVesaDriverRecord);
  GxHalt(settings, "gxinit", pc::gx::Initialise());
}

void SetUpPointerDevice(Settings& settings) {
  ReadDefaultsFile(settings);
  InitTabletPort(settings);
  CheckMouseDriver(settings);
}

}  // namespace

// A difference is reported but does not stop the run. A block still held, for example, makes the
// free figure smaller than the baseline.
void CheckHeap(Settings& settings) {
  const uint32_t now = korv::FreeHeap();
  if (int32_t(now) == settings.heapBaseline) return;
  pc::dos::ConsoleClear();
  pc::dos::ConsoleWriteLine("Memory error: memavail=" + std::to_string(now) +
                            " hmem=" + std::to_string(settings.heapBaseline));
  ReadPlainKey(settings);
}

int Main(const std::vector<std::string>& parameters) {
  Settings settings;
  // This run's wiring. The screen's hooks: once the kit starts the screen,
  // it pumps the window's events, takes the input script's snapshots and
  // the one at the end (PC_SNAPSHOT). The program runner's notices and
  // failure reports go to the graphics screen. No ports, no console
  // colours; a conversion stopped on the way removes its unfinished output
  // itself.
  pc::gx::WireScreenHooks();
  ScreenRunnerDisplay runnerDisplay(settings);
  // Declared after the display and so destroyed before it: the display outlives its use by the
  // runner.
  const korv::RunnerDisplayInUse runnerDisplayInUse(runnerDisplay);

  if (parameters.size() == 1 && parameters[0] == "--help") {
    pc::dos::ConsoleWrite(kUsage);
    return pc::dos::ConsoleDelivered("imgconv") ? kExitDone : pc::dos::kLostOutputStatus;
  }
  const bool confirm = !parameters.empty() && parameters[0] == "true";
  StartProgram(settings);
  pc::dos::ProgramInputs({settings.startDirectory.str() + "\\usrfl.zel",
                          settings.startDirectory.str() + "\\defaults.zel"});

  // Taken before the two blocks below, so both must be given back, with the same sizes, before
  // CheckHeap runs.
  settings.heapBaseline = int32_t(korv::FreeHeap());
  settings.windowPool = korv::TakeHeapBlock(kWindowPoolSize);
  settings.kitWorkBuffer = korv::TakeHeapBlock(kKitWorkBufferSize);
  SetUpKit(settings);
  SetUpScreen(settings, 1);
  ApplyChkMem();
  ReadUserFile(settings);
  ReadLastFiles(settings);
  SetUpPointerDevice(settings);
  korv::RunCommand(settings.programPath.str() + "kovremat.com");

  ScreenConversionUi ui(settings);
  ConvertForm(settings, ui, confirm, settings.imageDirectory, settings.imageDirectory);

  korv::GiveBackHeapBlock(settings.kitWorkBuffer, kKitWorkBufferSize);
  korv::GiveBackHeapBlock(settings.windowPool, kWindowPoolSize);
  CheckHeap(settings);
  korv::ChainOrReport("s.exe", "10", kExitChainFailed);  // only back when the chain failed
  return kExitChainFailed;
}

}  // namespace imgconv
