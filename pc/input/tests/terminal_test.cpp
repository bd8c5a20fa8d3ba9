// Keys from standard input when no script and no window feed the program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pc/input/input.h"

namespace {

using namespace pc::input;

// In a child process: standard input becomes a pipe holding `bytes`, then
// the keys read are printed as numbers until input runs out.
void ReadKeysFrom(const std::string& bytes) {
  int ends[2];
  if (pipe(ends) != 0) exit(1);
  // The bytes are written before anything reads them, which works because these short strings fit
  // in the pipe's buffer.
  if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) exit(1);
  // With the last write end closed, a read past the stored bytes meets end of input; left open, it
  // would wait forever.
  close(ends[1]);
  dup2(ends[0], STDIN_FILENO);
  unsetenv("PC_INPUT");
  Reset();
  // The loop has no exit of its own: ReadKey ends the process when input runs out, and the death
  // test checks that status.
  for (;;) fprintf(stderr, "%d ", ReadKey());
}

// An extended key arrives as two reads, 0 and then its code, so ESC [ A gives "0 72". Newline
// becomes 13 and 0x7F becomes 8.
TEST(TerminalKeysDeathTest, EscapeSequencesBecomeExtendedKeys) {
  EXPECT_EXIT(
      ReadKeysFrom("a\n\x1b[A\x1b[B\x1b[C\x1b[D\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1bOP\x1b[21~\x7f"),
      testing::ExitedWithCode(kScriptExhaustedStatus),
      "^97 13 0 72 0 80 0 77 0 75 0 82 0 83 0 73 0 81 0 59 0 68 8 "
      "standard input ended while the program waits for input\n$");
}

// The unknown sequence yields no key at all, so the first number is 120 for x. The ESC with
// nothing after it counts as the key itself, 27.
TEST(TerminalKeysDeathTest, LoneEscAndUnknownSequences) {
  EXPECT_EXIT(ReadKeysFrom("\x1b[99~x\x1b"), testing::ExitedWithCode(kScriptExhaustedStatus),
              "^120 27 standard input");
}

TEST(ScriptSourceDeathTest, ScriptFromStandardInputOrAFile) {
  EXPECT_EXIT(
      {
        int ends[2];
        if (pipe(ends) != 0) exit(1);
        const char script[] = "type hi\n";
        if (write(ends[1], script, sizeof script - 1) < 0) exit(1);
        close(ends[1]);
        dup2(ends[0], STDIN_FILENO);
        setenv("PC_INPUT", "-", 1);
        Reset();
        for (;;) fprintf(stderr, "%d ", ReadKey());
      },
      testing::ExitedWithCode(kScriptExhaustedStatus),
      "^104 105 input script used up while the program waits for input\n$");
}

TEST(ScriptSourceDeathTest, UnusableScriptStopsTheRun) {
  EXPECT_EXIT(
      {
        setenv("PC_INPUT", "/nonexistent/script.txt", 1);
        Reset();
        KeyPressed();
      },
      testing::ExitedWithCode(kScriptErrorStatus),
      "input script /nonexistent/script.txt cannot be read");
  char path[] = "/tmp/korv_script_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The 17 bytes are 10 for the first line and 7 for the second, newlines included. The good first
  // line shows that the error names the right line.
  ASSERT_GT(write(fd, "key Enter\nmove 1\n", 17), 0);
  close(fd);
  EXPECT_EXIT(
      {
        setenv("PC_INPUT", path, 1);
        Reset();
        KeyPressed();
      },
      testing::ExitedWithCode(kScriptErrorStatus), ": line 2: move needs x and y");
  unlink(path);
}

}  // namespace
