// Keys from the terminal: standard input switched to raw mode (no line
// editing, no echo) while the program reads keys, or plain bytes when
// standard input is a file or a pipe.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "pc/dos/dos.h"
#include "pc/dos/internal.h"

namespace pc::dos {
namespace {

struct termios savedMode;
volatile sig_atomic_t rawModeOn = 0;
bool ctrlBreakCheck = true;
int pendingByte = -1;  // read ahead by TerminalKeyWaiting
bool inputEnded = false;

void RestoreOnSignal(int signalNumber) {
  if (rawModeOn) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void ApplyRawMode() {
  struct termios raw = savedMode;
  // Enter arrives as 13, as on the PC; Ctrl-C interrupts while the check is on.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (!ctrlBreakCheck) raw.c_cc[VINTR] = _POSIX_VDISABLE;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) rawModeOn = 1;
}

void EnterRawMode() {
  if (rawModeOn || isatty(STDIN_FILENO) != 1) return;
  if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
  ApplyRawMode();
  if (!rawModeOn) return;
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    handlersInstalled = true;
    std::atexit(RestoreTerminal);
    for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT}) signal(signalNumber, RestoreOnSignal);
    if (ctrlBreakCheck) signal(SIGINT, RestoreOnSignal);
  }
}

bool ByteReady(int timeoutMilliseconds) {
  struct pollfd request = {STDIN_FILENO, POLLIN, 0};
  return poll(&request, 1, timeoutMilliseconds) > 0;
}

int ReadByte() {
  unsigned char byte;
  ssize_t got;
  do {
    got = read(STDIN_FILENO, &byte, 1);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    inputEnded = true;
    return -1;
  }
  return byte;
}

}  // namespace

void SetCtrlBreakCheck(bool on) {
  ctrlBreakCheck = on;
  // An interrupt from elsewhere (the shell's Ctrl-C without raw mode) as well.
  signal(SIGINT, on ? RestoreOnSignal : SIG_IGN);
  if (rawModeOn) ApplyRawMode();
}

bool CtrlBreakCheck() {
  return ctrlBreakCheck;
}

bool CtrlBreakPressed() {
  if (!ctrlBreakCheck) return false;
  ConsoleWriteLine("^C");
  Terminate(kCtrlBreakStatus);
}

void RestoreTerminal() {
  if (!rawModeOn) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  rawModeOn = 0;
}

bool TerminalKeyWaiting() {
  return TerminalKeyWithin(0);
}

bool TerminalKeyWithin(int milliseconds) {
  if (pendingByte >= 0) return true;
  if (inputEnded) return false;
  EnterRawMode();
  if (!ByteReady(milliseconds)) return false;
  pendingByte = ReadByte();
  return pendingByte >= 0;
}

bool TerminalInputEnded() {
  return inputEnded && pendingByte < 0;
}

int TerminalReadKey() {
  if (pendingByte >= 0) {
    int byte = pendingByte;
    pendingByte = -1;
    return byte;
  }
  if (inputEnded) return -1;
  EnterRawMode();
  return ReadByte();
}

}  // namespace pc::dos
