#include "imgconv/shell/gx_stops.h"

#include <string>

#include "imgconv/conv/decimal.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/screen_setup.h"
#include "pc/dos/dos.h"

namespace imgconv {
namespace {

// Set while a stop is taking the screen back to text and waiting: the
// kit calls made on the way go through these stops themselves.
bool stopping = false;

// Marks the stop under way; the mark goes when the stop unwinds (the tests
// run programs in process).
class StopUnderWay {
 public:
  StopUnderWay() { stopping = true; }
  ~StopUnderWay() { stopping = false; }
  StopUnderWay(const StopUnderWay&) = delete;
  StopUnderWay& operator=(const StopUnderWay&) = delete;
};

[[noreturn]] void ReportAndEnd(Settings& settings, const std::string& message, int status) {
  pc::dos::ConsoleWriteLine(message);
  ReadPlainKey(settings);
  pc::dos::Terminate(status);
}

}  // namespace

void GxCheck(Settings& settings, int16_t status) {
  if (status == 0 || stopping) return;
  StopUnderWay stop;
  SetUpScreen(settings, 0);
  ReportAndEnd(settings, "Error " + IntToStr(status) + " has occurred in a gx procedure",
               kExitKitError);
}

void GxHalt(Settings& settings, std::string_view label, int16_t status) {
  if (status == 0 || stopping) return;
  StopUnderWay stop;
  ReportAndEnd(settings, std::string(label) + " error=" + IntToStr(status) + " Halting!",
               kExitKitHalt);
}

}  // namespace imgconv
