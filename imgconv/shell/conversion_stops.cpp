/*
 * Turns a failed conversion into the end of the program. StopOnConversionFailure sends store
 * failures to MemoryFailureStop and the rest, with their error code, to the input/output stop;
 * success passes straight through.
 */
#include "imgconv/shell/conversion_stops.h"

#include <string>

#include "imgconv/conv/conversion_failure.h"
#include "imgconv/conv/image_store.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/shell/screen_setup.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace imgconv {

void StopOnConversionFailure(Settings& settings, const korv::Status& conversion) {
  if (conversion) return;
  const korv::Error& failure = conversion.GetError();
  // MemoryFailureStop does not return, so the line below is reached only by the other failures.
  if (IsStoreFailure(failure)) MemoryFailureStop(settings, StoreStatus(failure));
  pc::dos::IoErrorStop(failure.code);
}

void MemoryFailureStop(Settings& settings, uint8_t storeStatus) {
  // Comes first, because the console lines below are meant for the text screen.
  TextScreen(settings);
  const std::string reason = StoreFailureReason(storeStatus);
  pc::dos::ConsoleClear();
  pc::dos::ConsoleSetCursor(9, 9);  // column 10, row 10 counted from 1
  pc::dos::ConsoleWriteLine("Memory failure on host computer: " + reason);
  if (pc::dos::GetEnv("CHKMEM").value_or("") == "ON") pc::dos::ConsoleWriteLine(reason);
  settings.lastKey = pc::input::ReadKey();
  pc::dos::Terminate(kExitMemoryFailure);
}

}  // namespace imgconv
