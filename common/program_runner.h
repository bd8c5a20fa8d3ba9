// Running programs as children (ExecDos, RunCommand) and handing the
// process over to the next program (Chain, ChainOrReport). Program files
// are found through the DOS path layer and started without a shell; the
// command tail is split at blanks into the program's arguments.
#pragma once

#include <cstdint>
#include <string_view>

namespace korv {

// ExecDos's own refusals.
inline constexpr int16_t kNoRoomForBookkeeping =
    -1;                                          // no room to copy the heap's bookkeeping aside
inline constexpr int16_t kShrinkRefused = -2;    // DOS refused to shrink the program's block
inline constexpr int16_t kGrowRefused = -3;      // DOS refused to grow it back after the child
inline constexpr int16_t kTooLittleToGive = -4;  // less than kMinimumRelease bytes to give back
inline constexpr uint32_t kMinimumRelease = 20000;

// Chain's statuses beside the DOS error numbers.
inline constexpr int16_t kProgramTooShort = 30;
inline constexpr int16_t kProgramTooLarge = 8;

// The conventional memory the runner accounts for: what the heap can give
// back while a child runs, how large the program's block may grow, and
// what DOS refuses (a damaged memory control block, a child that stays
// resident right above the program). A heap manager that keeps its
// bookkeeping inside the memory given back has it copied aside while the
// child runs; without room for the copy nothing is run.
struct ConventionalMemory {
  uint32_t heapFreeBytes = 400000;
  uint16_t largestBlockParagraphs = 0x9000;  // 576 KB
  bool shrinkRefused = false;
  bool growRefused = false;
  uint32_t bookkeepingBytes = 0;  // bookkeeping inside the memory given back
  bool roomForBookkeepingCopy = true;
};
ConventionalMemory& ProgramMemory();

// Runs the program file named by the command line up to its first blank,
// with the rest as its parameters. 0 when it ran, a DOS error number (2 not
// found, 5 access denied, 8 not enough memory, 11 bad format), or one of the
// refusals above. A missing command.com is carried out by the runner's own
// stand-in, which knows "/c del FILE".
int16_t ExecDos(std::string_view commandLine);
// The exit code of the last child ExecDos ran (DOS function 4Dh); 128 + the
// signal's number for a child a signal ended.
int ChildExitCode();
// The signal that ended the last child, 0 when it ended by itself.
int ChildSignal();

// How the notices of RunCommand and ChainOrReport reach the user. The
// default writes to the text console and waits for a key; a program with a
// graphics screen draws them there.
class RunnerDisplay {
 public:
  virtual ~RunnerDisplay() = default;
  virtual bool GraphicsOn() { return false; }
  // The text row below the kit's current position.
  virtual int16_t NoticeRow() { return 0; }
  virtual void DrawLineAt(int16_t column, int16_t row, std::string_view text);
  virtual void BackToText() {}
  virtual void WaitForKey();
};
// nullptr brings the default back.
void SetRunnerDisplay(RunnerDisplay* display);

// `display` for the life of the object, the default again after it: a
// display tied to one run's state is never used past the run.
class RunnerDisplayInUse {
 public:
  explicit RunnerDisplayInUse(RunnerDisplay& display) { SetRunnerDisplay(&display); }
  ~RunnerDisplayInUse() { SetRunnerDisplay(nullptr); }
  RunnerDisplayInUse(const RunnerDisplayInUse&) = delete;
  RunnerDisplayInUse& operator=(const RunnerDisplayInUse&) = delete;
};

// ExecDos with the CHKEXEC=ON notice before and the failure report after.
void RunCommand(std::string_view commandLine);

// Replaces the process with the program. Returns only on failure, before
// anything of the running program was given up: a DOS error number,
// kProgramTooShort, or kProgramTooLarge. A program file that passes these
// checks and still cannot be loaded (no execute permission, not a program
// of this machine) is named on standard error and the process ends with
// `loadFailedStatus`, the running program being given up by then.
int16_t Chain(std::string_view programName, std::string_view parameters, int loadFailedStatus);
// Chain, and on failure "Failure to chain: " + name + " " + parameters +
// "  doserror = " + status in text mode, then a key wait.
void ChainOrReport(std::string_view programName, std::string_view parameters, int loadFailedStatus);

}  // namespace korv
