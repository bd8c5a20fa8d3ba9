/*
 * Tests the ways a program can end: a normal return, Terminate, run-time error stops and
 * Ctrl-Break. Inside RunProgram, Terminate throws and the code comes back as a return value, so
 * those tests run in-process. Outside it the process really exits, so those cases run in a child
 * process through EXPECT_EXIT. The hook list is shared by the whole process and emptied by each
 * run, which keeps the tests independent.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "pc/dos/dos.h"

namespace {

using pc::dos::AtTerminate;
using pc::dos::RunProgram;
using pc::dos::Terminate;

TEST(RunProgramTest, TerminateUnwindsWithItsCode) {
  bool after = false;
  int code = RunProgram([&] {
    // Terminate throws here and RunProgram catches it, so the assignment below must not run; the
    // return only gives the lambda its int result.
    Terminate(7);
    after = true;
    return 0;
  });
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(after);
  EXPECT_EQ(RunProgram([] { return 3; }), 3);
}

TEST(RunProgramTest, HooksRunOnceInReverseOrder) {
  std::vector<std::string> calls;
  int code = RunProgram([&] {
    AtTerminate([&](int c) { calls.push_back("first " + std::to_string(c)); });
    AtTerminate([&](int c) { calls.push_back("second " + std::to_string(c)); });
    Terminate(2);
    return 0;
  });
  EXPECT_EQ(code, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"second 2", "first 2"}));
  calls.clear();
  EXPECT_EQ(RunProgram([] { return 0; }), 0);
  EXPECT_TRUE(calls.empty());  // used up by the first run
}

TEST(RunProgramTest, HookThatEndsTheProgramLetsTheOthersRun) {
  std::vector<std::string> calls;
  int code = RunProgram([&] {
    AtTerminate([&](int c) { calls.push_back("outer " + std::to_string(c)); });
    // Registered last, so it runs first. Its Terminate throws out of RunHooks, and RunProgram
    // calls RunHooks again with 101, which is the code the remaining hook then receives.
    AtTerminate([&](int) {
      calls.push_back("failing");
      Terminate(101);  // e.g. the snapshot could not be written
    });
    return 0;
  });
  EXPECT_EQ(code, 101);
  EXPECT_EQ(calls, (std::vector<std::string>{"failing", "outer 101"}));
}

// An output of the stand-in PC that failed (reported from a hook, as the
// snapshot does) turns a clean end into kOutputFailedStatus, for that run
// only; a failing run keeps its own status.
TEST(RunProgramTest, FailedOutputTurnsOnlyASuccessIntoAFailure) {
  for (int ending : {0, 2}) {
    // The hook is registered before the run starts, and RunHooks looks at the failure flag only
    // after its hooks have run, so a failure reported this late still counts.
    AtTerminate([](int) { pc::dos::OutputFailed(); });
    int code = RunProgram([&] { return ending; });
    EXPECT_EQ(code, ending == 0 ? pc::dos::kOutputFailedStatus : ending);
  }
  // The flag is cleared at the end of each run, even one that kept its own code, so this clean run
  // gives 0.
  EXPECT_EQ(RunProgram([] { return 0; }), 0);
}

TEST(RunProgramTest, RuntimeErrorStopsReportNumberAndAddress) {
  struct Case {
    std::function<void()> stop;
    int code;
  };
  const Case cases[] = {
      {[] { pc::dos::IoErrorStop(2); }, 2},
      {[] { pc::dos::IoErrorStop(100); }, 100},
      {[] { pc::dos::HeapErrorStop(); }, 203},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    int code = RunProgram([&] {
      // This text has no line end, so the stop must end the line before it writes its report.
      pc::dos::ConsoleWrite("before");  // earlier output is flushed first
      c.stop();
      return 0;
    });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, c.code);
    // Only the shape of the address is checked, because the offset changes with the build.
    std::regex expected("before\nRuntime error " + std::to_string(c.code) +
                        " at [0-9A-F]{4}:[0-9A-F]{4}\\.\n");
    EXPECT_TRUE(std::regex_match(out, expected)) << out;
  }
}

TEST(TerminateDeathTest, OutsideRunProgramExitsWithTheCode) {
  EXPECT_EXIT(
      {
        AtTerminate([](int code) { fprintf(stderr, "hook %d\n", code); });
        Terminate(42);
      },
      testing::ExitedWithCode(42), "hook 42");
  // The report goes to standard output, while EXPECT_EXIT matches standard error, hence the empty
  // pattern.
  EXPECT_EXIT(pc::dos::IoErrorStop(5), testing::ExitedWithCode(5), "");
}

}  // namespace

namespace {

// The exit with 3 is reached only if SIGINT was ignored. With the check on again, the process must
// die from the signal itself, not leave with an exit status.
TEST(CtrlBreakDeathTest, CheckOffKeepsTheProgramRunning) {
  EXPECT_EXIT(
      {
        pc::dos::SetCtrlBreakCheck(false);
        raise(SIGINT);
        exit(3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EXIT(
      {
        pc::dos::SetCtrlBreakCheck(false);
        pc::dos::SetCtrlBreakCheck(true);
        raise(SIGINT);
        exit(3);
      },
      testing::KilledBySignal(SIGINT), "");
}

}  // namespace
