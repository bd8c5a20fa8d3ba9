/*
 * Maps DOS-style program starts onto posix_spawn for a child and execv for a takeover. RunCommand
 * wraps ExecDos, which consults the memory model and then lets Spawn find the file, run it and
 * wait. ChainOrReport wraps Chain, whose checks sit in PrepareChain so that a refusal can still be
 * returned while the running program exists. The child's exit code and signal and the current
 * display are file-level state, so a later child overwrites the result of the one before.
 */
#include "common/program_runner.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

extern char** environ;

namespace korv {
namespace {

// Text beyond these lengths is dropped without an error: a program name of 130 characters is
// looked up by its first 127.
constexpr size_t kLongestProgramFile = 127;
constexpr size_t kLongestParameters = 127;
constexpr size_t kLongestChainName = 63;
constexpr size_t kLongestChainTail = 82;
constexpr size_t kLongestNoticeRow = 75;

RunnerDisplay defaultDisplay;
// Not null at any time, since SetRunnerDisplay puts the default in for nullptr; the code below
// uses it unchecked.
RunnerDisplay* display = &defaultDisplay;
// Set by Spawn once a child has ended. A refusal or a failed start leaves both values of the
// earlier child standing.
int childExitCode = 0;
int childSignal = 0;

// A run of blanks separates only once and quotes have no special meaning: " /c  del A.TXT" gives
// "/c", "del" and "A.TXT".
std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    // For the last word the search gives npos, which the minimum turns into the end of the text.
    size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// Compares only the part after the last separator or drive colon, in any letter case, so
// "C:\DOS\COMMAND.COM" matches and "command" without its extension does not.
bool IsCommandInterpreter(std::string_view programFile) {
  size_t slash = programFile.find_last_of("\\/:");
  std::string_view base =
      slash == std::string_view::npos ? programFile : programFile.substr(slash + 1);
  std::string lower(base);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return lower == "command.com";
}

// The command interpreter stand-in: "/c del FILE" deletes FILE through the
// DOS path layer; other commands are not known. Returns its exit code.
int RunCommandInterpreter(const std::vector<std::string>& arguments) {
  // Only `word` is lowered, so `what` has to be given in lower case.
  auto is = [](const std::string& word, std::string_view what) {
    return word.size() == what.size() &&
           std::equal(word.begin(), word.end(), what.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == b; });
  };
  if (arguments.size() == 3 && is(arguments[0], "/c") && is(arguments[1], "del")) {
    if (pc::dos::Delete(arguments[2]) == pc::dos::kOk) return 0;
    pc::dos::ConsoleWriteLine("File not found");
    return 1;
  }
  pc::dos::ConsoleWriteLine("Bad command or file name");
  return 1;
}

// posix_spawn's error numbers as DOS ones; whatever has no closer match becomes access denied.
int16_t DosErrorOfSpawn(int error) {
  switch (error) {
    case ENOENT:
      return pc::dos::kFileNotFound;
    case ENOMEM:
      return pc::dos::kNotEnoughMemory;
    case ENOEXEC:
      return 11;  // invalid format
    default:
      return pc::dos::kAccessDenied;
  }
}

// Runs a program file with its parameters and waits for it.
int16_t Spawn(std::string_view programFile, std::string_view parameters) {
  std::vector<std::string> arguments = SplitAtBlanks(parameters);
  std::string hostPath;
  int status = pc::dos::HostPath(programFile, hostPath);
  struct stat info;
  // `info` is filled only when this is true, so the folder test below has to come after the check
  // of `found`.
  bool found = status == pc::dos::kOk && stat(hostPath.c_str(), &info) == 0;
  if (!found && IsCommandInterpreter(programFile)) {
    childExitCode = RunCommandInterpreter(arguments);
    childSignal = 0;
    return 0;
  }
  if (status != pc::dos::kOk) return int16_t(status);
  if (!found) return pc::dos::kFileNotFound;
  if (S_ISDIR(info.st_mode)) return pc::dos::kAccessDenied;

  // The pointers lead into hostPath and `arguments`, which must stay unchanged until the program
  // has been started.
  std::vector<char*> argv = {hostPath.data()};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Writes out buffered text first, or it could appear after the child's own output.
  std::fflush(nullptr);
  pid_t child = 0;
  // posix_spawn returns its error number instead of setting errno.
  if (int e = posix_spawn(&child, hostPath.c_str(), nullptr, nullptr, argv.data(), environ);
      e != 0) {
    return DosErrorOfSpawn(e);
  }
  int waitStatus = 0;
  // A signal caught by this process can interrupt the wait while the child still runs, so the wait
  // is taken up again.
  while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  childSignal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  childExitCode = childSignal == 0 ? WEXITSTATUS(waitStatus) : 128 + childSignal;
  return 0;
}

// Checks that the file opens, has a plausible size and fits the memory model, then gives its host
// path. Nothing of the running program is touched, so each failure can be returned.
int16_t PrepareChain(std::string_view programName, std::string& hostPath) {
  programName = programName.substr(0, kLongestChainName);
  pc::dos::Handle file = 0;
  if (int e = pc::dos::Open(programName, pc::dos::Access::kRead, file); e != 0) return int16_t(e);
  uint8_t header[28] = {};
  uint32_t got = 0, length = 0;
  int e = pc::dos::Read(file, header, sizeof header, got);
  if (e == 0) e = pc::dos::FileSize(file, length);
  // Closed before any of the results is judged, so no return below leaves the handle open; a read
  // error takes precedence over a close error.
  int closed = pc::dos::Close(file);
  if (e != 0) return int16_t(e);
  if (got < 2) return kProgramTooShort;
  // Size in 16-byte paragraphs. An MZ header counts 512-byte pages at offset 4, 32 paragraphs
  // each, and the least extra paragraphs at 0x0A: 20 pages and 100 extra make 740. Another file
  // counts by its length.
  uint32_t needed = (header[0] == 'M' && header[1] == 'Z')
                        ? uint32_t(ReadLe16(header + 4)) * 32 + ReadLe16(header + 0x0A)
                        : length / 16;
  if (closed != 0) return int16_t(closed);
  if (needed > 0xFFFF) return kProgramTooLarge;
  // The extra 0x10 paragraphs are the 256 bytes of the program segment prefix in front of the
  // program.
  if (ProgramMemory().largestBlockParagraphs < needed + 0x10) return kProgramTooLarge;
  return int16_t(pc::dos::HostPath(programName, hostPath));
}

}  // namespace

ConventionalMemory& ProgramMemory() {
  static ConventionalMemory memory;
  return memory;
}

void RunnerDisplay::DrawLineAt(int16_t, int16_t, std::string_view text) {
  pc::dos::ConsoleWriteLine(text);
}

void RunnerDisplay::WaitForKey() {
  pc::input::ReadKey();
}

// The display is not owned: it must outlive its use here or be replaced first.
void SetRunnerDisplay(RunnerDisplay* d) {
  display = d != nullptr ? d : &defaultDisplay;
}

int ChildExitCode() {
  return childExitCode;
}

int ChildSignal() {
  return childSignal;
}

int16_t ExecDos(std::string_view commandLine) {
  ConventionalMemory& memory = ProgramMemory();
  // Signed, because an almost empty heap gives -1 or 0, which passes the next test. 20000 free
  // bytes give 1249 and are refused, 20016 give 1250 and pass.
  int32_t freeParagraphs = int32_t(memory.heapFreeBytes / 16) - 1;
  if (freeParagraphs > 0 && freeParagraphs < int32_t(kMinimumRelease / 16)) return kTooLittleToGive;
  if (memory.bookkeepingBytes > 0 && !memory.roomForBookkeepingCopy) return kNoRoomForBookkeeping;
  if (memory.shrinkRefused) return kShrinkRefused;
  size_t blank = commandLine.find(' ');
  std::string_view programFile = commandLine.substr(0, blank).substr(0, kLongestProgramFile);
  // The parameters keep their leading blank, which counts towards the 127 characters.
  std::string_view parameters =
      blank == std::string_view::npos ? std::string_view() : commandLine.substr(blank);
  int16_t status = Spawn(programFile, parameters.substr(0, kLongestParameters));
  // Tested after the child has run, so its exit code is already stored; this refusal hides the
  // status of the start.
  if (memory.growRefused) return kGrowRefused;
  return status;
}

void RunCommand(std::string_view commandLine) {
  std::string command(commandLine.substr(0, 255));
  if (pc::dos::GetEnv("CHKEXEC").value_or("") == "ON") {
    if (display->GraphicsOn()) {
      int16_t row = display->NoticeRow();
      display->DrawLineAt(1, row, "Ready to execdos:");
      // An 80-character command is drawn as 75 characters and 5 on the row below; one of exactly
      // 75 leaves that second row empty.
      if (command.size() < kLongestNoticeRow) {
        display->DrawLineAt(1, int16_t(row + 1), command + "   ");
      } else {
        display->DrawLineAt(1, int16_t(row + 1), command.substr(0, kLongestNoticeRow));
        display->DrawLineAt(1, int16_t(row + 2), command.substr(kLongestNoticeRow));
      }
    } else {
      pc::dos::ConsoleWriteLine();
      pc::dos::ConsoleWriteLine("Ready to execdos: " + command);
    }
    display->WaitForKey();
  }
  int16_t status = ExecDos(command);
  // 0 says only that the program ran; its own exit code is not looked at here.
  if (status == 0) return;
  pc::dos::ConsoleWrite("\a");
  std::string report = command + " execdoserror = " + std::to_string(status);
  if (display->GraphicsOn()) {
    int16_t row = display->NoticeRow();
    display->DrawLineAt(1, row, "Failure to Execdos:");
    display->DrawLineAt(3, int16_t(row + 1), report);
  } else {
    pc::dos::ConsoleWriteLine("Failure to Execdos: " + report);
  }
  display->WaitForKey();
}

int16_t Chain(std::string_view programName, std::string_view parameters, int loadFailedStatus) {
  std::string hostPath;
  if (int16_t status = PrepareChain(programName, hostPath); status != 0) return status;
  // No way back from here: the next program takes the process over.
  std::vector<std::string> arguments = SplitAtBlanks(parameters.substr(0, kLongestChainTail));
  std::vector<char*> argv = {hostPath.data()};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pc::dos::BeforeLoadOver();
  // execv discards this process's stdio buffers, so unwritten text would be lost without the
  // flush.
  std::fflush(nullptr);
  // Comes back only when loading failed, which makes the lines below the failure path.
  execv(hostPath.c_str(), argv.data());
  std::fprintf(stderr, "%s: cannot be loaded\n", hostPath.c_str());
  // Ends without exit handlers or static destructors, which belong to a program already given up.
  _exit(loadFailedStatus);
}

void ChainOrReport(std::string_view programName, std::string_view parameters,
                   int loadFailedStatus) {
  // Chain returns only on failure, so the report needs no test of the status.
  int16_t status = Chain(programName, parameters, loadFailedStatus);
  display->BackToText();
  pc::dos::ConsoleWriteLine("Failure to chain: " + std::string(programName) + " " +
                            std::string(parameters) + "  doserror = " + std::to_string(status));
  display->WaitForKey();
}

}  // namespace korv
