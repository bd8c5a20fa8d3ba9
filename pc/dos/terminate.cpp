// The one way a program ends: Terminate, the hooks that run on the way out,
// RunProgram for running a program in-process, and the run-time error stops.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/internal.h"

namespace pc::dos {
namespace {

// Thrown by Terminate inside RunProgram; private, so no one else catches it
// by name.
struct ProgramEnded {
  int code;
};

int runProgramDepth = 0;
bool outputFailed = false;

std::vector<std::function<void(int)>>& Hooks() {
  static std::vector<std::function<void(int)>> hooks;
  return hooks;
}

// Each hook is taken off the list before it runs, so a hook that ends the
// program itself cannot run twice or loop.
// Returns the code the program leaves with.
int RunHooks(int code) {
  fflush(stdout);
  std::vector<std::function<void(int)>>& hooks = Hooks();
  while (!hooks.empty()) {
    std::function<void(int)> hook = std::move(hooks.back());
    hooks.pop_back();
    hook(code);
  }
  fflush(stdout);
  fflush(stderr);
  RestoreTerminal();
  ForgetProgramInputs();
  if (outputFailed && code == 0) code = kOutputFailedStatus;
  outputFailed = false;
  return code;
}

// The code address of a run-time error as a 16:16 pair: the caller's offset
// from a fixed point of this program, so it is the same on every run.
[[noreturn]] void ReportRuntimeError(int number, const void* returnAddress) {
  auto offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(returnAddress) -
                                      reinterpret_cast<uintptr_t>(&ReportRuntimeError));
  char report[64];
  snprintf(report, sizeof report, "Runtime error %d at %04X:%04X.", number, (offset >> 16) & 0xFFFF,
           offset & 0xFFFF);
  ConsoleEndLine();
  ConsoleWriteLine(report);
  Terminate(number);
}

}  // namespace

void OutputFailed() {
  outputFailed = true;
}

void AtTerminate(std::function<void(int code)> hook) {
  Hooks().push_back(std::move(hook));
}

[[noreturn]] void Terminate(int code) {
  if (runProgramDepth > 0) throw ProgramEnded{code};
  std::exit(RunHooks(code));
}

int RunProgram(const std::function<int()>& body) {
  if (runProgramDepth == 0) OpenStandardStreams();
  ++runProgramDepth;
  int code = 0;
  std::exception_ptr failure;
  try {
    code = body();
  } catch (const ProgramEnded& ended) {
    code = ended.code;
  } catch (...) {
    failure = std::current_exception();  // passed on once the hooks have run
  }
  // A hook that ends the program lands here too; the hooks it left still run.
  for (;;) {
    try {
      code = RunHooks(code);
      break;
    } catch (const ProgramEnded& ended) {
      code = ended.code;
    }
  }
  --runProgramDepth;
  if (failure) std::rethrow_exception(failure);
  return code;
}

void BeforeLoadOver() {
  // A snapshot or trace that could not be written ends the run here, with
  // the status a failed output gives, rather than vanish in the hand-over.
  if (int code = RunHooks(0); code != 0) std::exit(code);
}

[[noreturn]] void IoErrorStop(int dosError) {
  ReportRuntimeError(dosError, __builtin_return_address(0));
}

[[noreturn]] void HeapErrorStop() {
  ReportRuntimeError(203, __builtin_return_address(0));
}

}  // namespace pc::dos
