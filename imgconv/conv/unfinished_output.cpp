#include "imgconv/conv/unfinished_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "pc/dos/dos.h"

namespace imgconv {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The signal handler may only call async-signal-safe functions: the host
// path is kept in a fixed buffer, and the flag says whether it is in use.
char unfinishedPath[4096];
volatile sig_atomic_t watching = 0;
bool exitHookSet = false;
struct sigaction previous[NSIG];

void RemoveUnfinished() {
  if (watching) unlink(unfinishedPath);
  watching = 0;
}

// Removes the picture, then lets the handler that was there before (the
// terminal's restore, or the default end) take the signal.
void RemoveAndPassOn(int signalNumber) {
  if (watching) unlink(unfinishedPath);
  watching = 0;
  sigaction(signalNumber, &previous[signalNumber], nullptr);
  raise(signalNumber);  // held until this handler returns
}

}  // namespace

void KeepWatchingSignals() {
  if (!watching) return;  // nothing to remove: the signals are left as they are
  for (int signalNumber : kEndingSignals) {
    struct sigaction now = {};
    sigaction(signalNumber, nullptr, &now);
    // Ignored (an interrupt without the Ctrl-Break check): it ends nothing.
    if (now.sa_handler == RemoveAndPassOn || now.sa_handler == SIG_IGN) continue;
    previous[signalNumber] = now;
    struct sigaction watch = {};
    watch.sa_handler = RemoveAndPassOn;
    watch.sa_flags = SA_RESTART;
    sigemptyset(&watch.sa_mask);
    sigaction(signalNumber, &watch, nullptr);
  }
}

void WatchUnfinishedOutput(std::string_view dosPath) {
  watching = 0;
  std::string hostPath;
  struct stat info;
  // A file lent by the caller (6rntool's output written aside) is the
  // caller's to give up: its name is the older file's, which must stay.
  if (pc::dos::IsLent(dosPath) || pc::dos::HostPath(dosPath, hostPath) != pc::dos::kOk ||
      hostPath.size() >= sizeof unfinishedPath || stat(hostPath.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return;
  }
  std::memcpy(unfinishedPath, hostPath.c_str(), hostPath.size() + 1);
  watching = 1;
  KeepWatchingSignals();
  if (!exitHookSet) {
    exitHookSet = true;
    pc::dos::AtTerminate([](int) {
      exitHookSet = false;
      RemoveUnfinished();
    });
  }
}

void ForgetUnfinishedOutput() {
  watching = 0;
}

}  // namespace imgconv
