// The program runner with real child programs: runner_probe records its
// arguments and exits with a chosen code.
#include "common/program_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace korv {
namespace {

// Runs real child processes through ExecDos, RunCommand, Chain and ChainOrReport and checks what
// each leaves behind: a returned status, the child's exit code or signal, console text, and the
// argument file the probe writes. The fixture gives each test its own folder and passes settings
// to the probe through environment variables, which children inherit. ProgramMemory, the runner's
// display and the environment are process-wide, so they are set afresh before a test or dropped
// after it. Chains expected to leave the process run in a forked copy, whose exit status the test
// reads.
const std::string kProbe = std::string(KORV_BIN) + "/runner_probe";

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test processes running side by side out of each other's
    // folders; an old folder of the same name is emptied first.
    dir = std::filesystem::temp_directory_path() /
          ("runner-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("RUNNER_PROBE_OUT", (dir + "/args").c_str(), 1);
    pc::input::Reset();
    std::string error;
    ASSERT_TRUE(pc::input::LoadScript("type kkkk\n", error)) << error;
    // Tests below shrink this memory or make it refuse requests, so each one starts from the
    // defaults.
    ProgramMemory() = ConventionalMemory();
  }
  void TearDown() override {
    unsetenv("RUNNER_PROBE_OUT");
    unsetenv("RUNNER_PROBE_EXIT");
    unsetenv("RUNNER_PROBE_SIGNAL");
    unsetenv("CHKEXEC");
    // A display registered by a test is a local of that test, so the pointer must not stay for the
    // next one.
    SetRunnerDisplay(nullptr);
    std::filesystem::remove_all(dir);
  }
  // What RunCommand or ChainOrReport wrote to the text console.
  std::string Console(const std::function<void()>& body) {
    ::testing::internal::CaptureStdout();
    body();
    // Text still in stdio's buffer has to go out while stdout is still captured.
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
  std::string dir;
};

TEST_F(ProgramRunnerTest, ChildRunsWithItsTailSplitIntoArgumentsAndItsExitCodeComesBack) {
  setenv("RUNNER_PROBE_EXIT", "7", 1);
  // Two blanks before the tail make no empty argument: the probe records just two lines. The
  // returned 0 says the launch worked; the child's 7 comes separately from ChildExitCode.
  EXPECT_EQ(ExecDos(kProbe + "  first second"), 0);
  EXPECT_EQ(ChildExitCode(), 7);
  EXPECT_EQ(Slurp(dir + "/args"), "first\nsecond\n");
}

TEST_F(ProgramRunnerTest, ChildEndedBySignalIsToldFromOneThatExited) {
  setenv("RUNNER_PROBE_SIGNAL", "9", 1);
  EXPECT_EQ(ExecDos(kProbe), 0);
  // The probe raises its signal before it looks at the exit code, so this must go before the run
  // that is to exit with 137.
  unsetenv("RUNNER_PROBE_SIGNAL");
  EXPECT_EQ(ChildSignal(), 9);
  // 128 + 9 is 137, the same code the second child exits with by itself; only ChildSignal, 9
  // against 0, tells the two apart.
  EXPECT_EQ(ChildExitCode(), 128 + 9);
  setenv("RUNNER_PROBE_EXIT", "137", 1);
  EXPECT_EQ(ExecDos(kProbe), 0);
  EXPECT_EQ(ChildSignal(), 0);
  EXPECT_EQ(ChildExitCode(), 137);
}

TEST_F(ProgramRunnerTest, MissingProgramGivesError2AndTheFailureReport) {
  EXPECT_EQ(ExecDos(dir + "/nothere.exe"), 2);
  std::string command = dir + "/nothere.exe x";
  std::string out = Console([&] { RunCommand(command); });
  EXPECT_EQ(out, "\aFailure to Execdos: " + command + " execdoserror = 2\n");
}

TEST_F(ProgramRunnerTest, CommandInterpreterStandInDeletesTheFile) {
  std::ofstream(dir + "/OUT.6RN") << "x";
  // A DOS path, backslashes and all, in another case than the file's.
  RunCommand(dir + "\\command.com /c del " + dir + "\\out.6rn");
  EXPECT_FALSE(std::filesystem::exists(dir + "/OUT.6RN"));
  EXPECT_EQ(ChildExitCode(), 0);
}

class RecordingDisplay : public RunnerDisplay {
 public:
  bool GraphicsOn() override { return true; }
  int16_t NoticeRow() override { return 12; }
  void DrawLineAt(int16_t column, int16_t row, std::string_view text) override {
    // Position and text in one string, as in "1,12:Ready to execdos:", let a single vector
    // comparison check place, wording and order.
    lines.push_back(std::to_string(column) + "," + std::to_string(row) + ":" + std::string(text));
  }
  void WaitForKey() override { ++keyWaits; }
  std::vector<std::string> lines;
  int keyWaits = 0;
};

TEST_F(ProgramRunnerTest, ChkexecShowsTheCommandFirst) {
  setenv("CHKEXEC", "ON", 1);
  std::string out = Console([&] { RunCommand(kProbe + " a"); });
  EXPECT_EQ(out, "\nReady to execdos: " + kProbe + " a\n");
  EXPECT_EQ(Slurp(dir + "/args"), "a\n");

  RecordingDisplay screen;
  SetRunnerDisplay(&screen);
  // Path, blank and 74 minus the path's length in b's add up to 75. The path must not exceed 74
  // characters, or the unsigned subtraction wraps.
  std::string longest = kProbe + " " + std::string(74 - kProbe.size(), 'b');  // 75 characters
  RunCommand(longest);
  std::string shorter = longest.substr(0, 74);
  RunCommand(shorter);
  // At 75 characters the command stands unpadded and an empty line is drawn on row 14; at 74 it
  // gets three blanks and no third line.
  const std::vector<std::string> expected = {"1,12:Ready to execdos:", "1,13:" + longest, "1,14:",
                                             "1,12:Ready to execdos:", "1,13:" + shorter + "   "};
  EXPECT_EQ(screen.lines, expected);
  EXPECT_EQ(screen.keyWaits, 2);
}

TEST_F(ProgramRunnerTest, ADisplayInUseForARunGivesWayToTheTextConsoleAfterIt) {
  setenv("CHKEXEC", "ON", 1);
  RecordingDisplay screen;
  {
    const RunnerDisplayInUse inUse(screen);
    RunCommand(kProbe + " a");
  }
  // One heading and one command line; the same count after the second run shows that nothing more
  // was drawn here.
  EXPECT_EQ(screen.lines.size(), 2u);
  EXPECT_EQ(Console([&] { RunCommand(kProbe + " b"); }), "\nReady to execdos: " + kProbe + " b\n");
  EXPECT_EQ(screen.lines.size(), 2u) << "the run's display is not used after the run";
}

TEST_F(ProgramRunnerTest, MemoryTheRunnerCannotGiveBackOrTakeBack) {
  struct Case {
    const char* what;
    ConventionalMemory memory;
    int16_t status;
    bool childRan;
  };
  ConventionalMemory tooLittle, shrink, grow, nothingFree, noRoomForCopy, copied;
  // One byte under the limit of 20000. Zero free bytes, by contrast, is accepted below, as there
  // is nothing to give back.
  tooLittle.heapFreeBytes = 19999;
  noRoomForCopy.bookkeepingBytes = copied.bookkeepingBytes = 64;
  noRoomForCopy.roomForBookkeepingCopy = false;
  shrink.shrinkRefused = true;
  grow.growRefused = true;
  nothingFree.heapFreeBytes = 0;
  const Case cases[] = {
      {"under 20000 bytes free", tooLittle, kTooLittleToGive, false},
      {"shrinking refused", shrink, kShrinkRefused, false},
      {"growing back refused", grow, kGrowRefused, true},
      {"nothing to give back", nothingFree, 0, true},
      {"no room to copy the bookkeeping aside", noRoomForCopy, kNoRoomForBookkeeping, false},
      {"bookkeeping copied aside", copied, 0, true},
  };
  for (const Case& c : cases) {
    // Without this, a file from the case before would pass for a run of this one.
    std::filesystem::remove(dir + "/args");
    ProgramMemory() = c.memory;
    EXPECT_EQ(ExecDos(kProbe + " ran"), c.status) << c.what;
    EXPECT_EQ(std::filesystem::exists(dir + "/args"), c.childRan) << c.what;
  }
}

// The status a chain that cannot load its program ends with, here.
constexpr int kLoadFailed = 77;

TEST_F(ProgramRunnerTest, ChainRefusalsLeaveTheProgramRunning) {
  auto write = [&](const std::string& name, std::vector<uint8_t> bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return dir + "/" + name;
  };
  EXPECT_EQ(Chain(dir + "/s.exe", "10", kLoadFailed), 2);
  EXPECT_EQ(Chain(write("one.com", {0xC3}), "", kLoadFailed), kProgramTooShort);
  // "MZ": 0x800 pages of 512 bytes are 0x10000 paragraphs.
  EXPECT_EQ(
      Chain(write("huge.exe", {'M', 'Z', 0, 0, 0x00, 0x08, 0, 0, 0, 0, 0, 0}), "", kLoadFailed),
      kProgramTooLarge);
  // Eight pages of 512 bytes are 0x1000 bytes, or 0x100 paragraphs; the header's 0xF1 and a
  // further 0x10 bring the request to 0x201.
  ProgramMemory().largestBlockParagraphs = 0x100;
  EXPECT_EQ(
      Chain(write("big.exe", {'M', 'Z', 0, 0, 0x08, 0, 0, 0, 0, 0, 0xF1, 0}), "", kLoadFailed),
      kProgramTooLarge);  // 0x100 + 0xF1 + 0x10 paragraphs wanted

  std::string cwd = std::filesystem::current_path();
  // A bare name keeps the folder out of the expected report. The working directory belongs to the
  // whole process, so it is put back afterwards.
  std::filesystem::current_path(dir);
  std::string out = Console([] { ChainOrReport("s.exe", "10", kLoadFailed); });
  std::filesystem::current_path(cwd);
  EXPECT_EQ(out, "Failure to chain: s.exe 10  doserror = 2\n");
}

TEST_F(ProgramRunnerTest, ChainedProgramReceivesTheTail) {
  pid_t child = fork();
  if (child == 0) {
    ChainOrReport(kProbe, "10", kLoadFailed);
    _exit(99);  // only when the chain came back
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  // Zero can come only from the probe here: a failed load would give 77, and a chain that came
  // back 99.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Slurp(dir + "/args"), "10\n");
}

// Past the checks there is no program to go back to: a file the system
// cannot load ends the process with the status the caller gave.
TEST_F(ProgramRunnerTest, AProgramThatCannotBeLoadedEndsWithTheGivenStatus) {
  std::ofstream(dir + "/text.com") << "not a program of this machine\n";  // nor executable
  pid_t child = fork();
  if (child == 0) {
    // Changed in the forked child, so the test process keeps its own directory.
    std::filesystem::current_path(dir);  // a chain's name is cut at 63 characters
    Chain("text.com", "10", kLoadFailed);
    _exit(99);  // only when the chain came back
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kLoadFailed);
}

}  // namespace
}  // namespace korv
