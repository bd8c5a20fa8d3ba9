// Every program's --help as a user runs it with a standard output that
// cannot take the text: status 1 and the cause on standard error, never a
// success with nothing delivered.
#include <gtest/gtest.h>

#include <string>

#include "common/tests/run_program.h"

namespace korv::testing {
namespace {

TEST(HelpOutputTest, AFullStandardOutputIsStatusOne) {
  for (const char* program : {"imgconv", "rnview", "veldorin", "tgashow", "dispsetup", "ttf2kq",
                              "6rntool", "plyxa-sim"}) {
    SCOPED_TRACE(program);
    const CommandLineRun run = RunCommandLine(std::string(kBounded) + KORV_BIN "/" + program +
                                              " --help </dev/null 2>&1 >/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              std::string(program) + ": standard output: cannot be written: disk full\n");
  }
}

}  // namespace
}  // namespace korv::testing
