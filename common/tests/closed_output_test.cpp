// Every program started with standard output closed (`>&-`): where what it
// prints there is its answer (--help, 6rntool's info and "-" outputs,
// plyxa-sim's list, dump and frame -, korv-setup's start line) the run
// fails as a closed output fails elsewhere; where standard output is not
// used for the work, the run goes as with it open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/tests/run_program.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

class ClosedOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("korv-closed-output-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A 2 x 1 uncompressed 24-bit TGA, then the 6RN and PNG made of it.
    std::string tga(18, '\0');
    tga[2] = 2, tga[12] = 2, tga[14] = 1, tga[16] = 24;
    tga += "\x10\x20\x30\x40\x50\x60";
    std::ofstream(dir_ / "pic.tga", std::ios::binary) << tga;
    ASSERT_EQ(Run("6rntool encode pic.tga pic.6rn >/dev/null").status, 0);
    ASSERT_EQ(Run("6rntool png pic.6rn pic.png >/dev/null").status, 0);
    ASSERT_EQ(Run("plyxa-sim add plyxa --io 0x220 >/dev/null").status, 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `command` (a program of the suite and its words, then redirections) in
  // the test's folder, with its own machine; what it prints on standard
  // error where the command sends it to standard output.
  CommandLineRun Run(const std::string& command) {
    return RunCommandLine("cd " + Quoted(dir_.string()) + " && " + kBounded +
                          "env PC_MACHINE=" + Quoted((dir_ / "pc.machine").string()) +
                          " XDG_STATE_HOME=" + Quoted(dir_.string()) + " " + KORV_BIN + "/" +
                          command + " </dev/null");
  }

  fs::path dir_;
};

TEST_F(ClosedOutputTest, AnAnswerForAClosedStandardOutputFailsTheRun) {
  struct Case {
    std::string command;
    int status;
    std::string program;  // whose failure is expected; empty when none
  };
  const Case cases[] = {
      {"6rntool encode pic.png -", 1, "6rntool"},
      {"6rntool decode pic.6rn -", 1, "6rntool"},
      {"6rntool png pic.6rn -", 1, "6rntool"},
      {"6rntool info pic.6rn", 1, "6rntool"},
      {"6rntool --help", 1, "6rntool"},
      {"imgconv --help", 1, "imgconv"},
      {"rnview --help", 1, "rnview"},
      {"veldorin --help", 1, "veldorin"},
      {"tgashow --help", 1, "tgashow"},
      {"dispsetup --help", 1, "dispsetup"},
      {"ttf2kq --help", 1, "ttf2kq"},
      {"plyxa-sim --help", 1, "plyxa-sim"},
      {"plyxa-sim list", 1, "plyxa-sim"},
      {"plyxa-sim dump", 1, "plyxa-sim"},
      {"plyxa-sim frame -", 1, "plyxa-sim"},
      {"korv-setup --help", 1, "korv-setup"},
      {"korv-setup drive", 1, "korv-setup"},
      // Standard output is not where the work goes.
      {"6rntool encode pic.png out.6rn", 0, ""},
      {"6rntool decode pic.6rn out.tga", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandLineRun run = Run(c.command + " 2>&1 >&-");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.program.empty() ? ""
                                            : c.program +
                                                  ": standard output: cannot be written: Bad "
                                                  "file descriptor\n");
    // With standard error closed too only the status tells.
    EXPECT_EQ(Run(c.command + " >&- 2>&-").status, c.status);
  }
  // Nothing named "-", and no installation whose start line was lost.
  EXPECT_FALSE(fs::exists(dir_ / "-"));
  EXPECT_FALSE(fs::exists(dir_ / "drive"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "out.6rn"));
}

}  // namespace
}  // namespace korv::testing
