// korv-setup as a newcomer runs it: it makes the installation, refuses to
// make it twice, and the line it prints starts an imgconv that converts a
// picture put into the installation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/tests/run_program.h"

namespace {

using namespace korv::testing;
namespace fs = std::filesystem;

class KorvSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("korv-setup-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  ProgramRun RunSetup(const std::vector<std::string>& arguments) {
    return RunProgram("korv-setup", arguments, {}, folder_, kBounded);
  }

  fs::path folder_;
};

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A 24-bit bottom-first TGA of 3 x 2 pixels, all different.
std::string SmallTga() {
  std::string tga(18, '\0');
  tga[2] = 2;  // uncompressed true-colour
  tga[12] = 3;
  tga[14] = 2;
  tga[16] = 24;
  for (int i = 0; i < 3 * 2 * 3; ++i) tga += char(10 * i + 5);
  return tga;
}

// The line the run printed that starts imgconv.
std::string StartLine(const std::string& output) {
  const size_t at = output.find("  cd ");
  if (at == std::string::npos) return "";
  return output.substr(at + 2, output.find('\n', at) - at - 2);
}

TEST_F(KorvSetup, MakesADriveWhoseStartLineConvertsAPictureThroughAScript) {
  // A name a shell must be careful with.
  const fs::path drive = folder_ / "my korv's";
  const ProgramRun made = RunSetup({drive.string()});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_TRUE(ReadText(drive / "WORK/USRFL.ZEL")
                  .starts_with("KORV user file\r\nstation 1\r\nImages     : C:\\IMAGES\r\n"
                               "Programs: C:\\KORV\r\n"));
  const std::string defaults = ReadText(drive / "WORK/DEFAULTS.ZEL");
  ASSERT_EQ(defaults.size(), 303u);
  EXPECT_EQ(uint8_t(defaults[184]) | uint8_t(defaults[185]) << 8, 1000);
  EXPECT_TRUE(fs::is_directory(drive / "IMAGES"));
  for (const char* standIn : {"WORK/s.exe", "KORV/kovremat.com"}) {
    EXPECT_EQ(access((drive / standIn).c_str(), X_OK), 0) << standIn;
  }
  const std::string line = StartLine(made.output);
  ASSERT_FALSE(line.empty()) << made.output;

  WriteText(drive / "IMAGES/PIC.TGA", SmallTga());
  // Input PIC, Extension to 6RN, Output OUT, OK; the form's rows are 10
  // pixels apart from row 12 at y 118.
  const fs::path script = folder_ / "convert.txt";
  WriteText(script,
            "click left 200 118\ntype PIC\nkey Enter\nclick left 200 128\n"
            "click left 200 138\ntype OUT\nkey Enter\nkey Enter\n");
  const CommandLineRun run = RunCommandLine(
      "export PC_SCREEN=headless PC_INPUT=" + Quoted(script.string()) + "; " + line + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("kovremat.com: (stand-in)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("s.exe: (stand-in) imgconv handed over with \"10\""), std::string::npos)
      << run.output;

  // The very file 6rntool makes of the same picture.
  ASSERT_EQ(RunCommandLine(Quoted(std::string(KORV_BIN) + "/6rntool") + " encode " +
                           Quoted((drive / "IMAGES/PIC.TGA").string()) + " " +
                           Quoted((folder_ / "REF.6RN").string()))
                .status,
            0);
  const std::string converted = ReadText(drive / "IMAGES/OUT.6RN");
  EXPECT_FALSE(converted.empty());
  EXPECT_EQ(converted, ReadText(folder_ / "REF.6RN"));
}

TEST_F(KorvSetup, AnInstallationIsNeverMadeTwiceOrOverAnything) {
  ASSERT_EQ(RunSetup({"C"}).status, 0);
  WriteText(folder_ / "C/WORK/USRFL.ZEL", "mine");
  ProgramRun again = RunSetup({"C"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.errors.find("holds an installation already"), std::string::npos) << again.errors;
  EXPECT_EQ(ReadText(folder_ / "C/WORK/USRFL.ZEL"), "mine");

  // Part of one, under another case, is an installation too.
  fs::create_directories(folder_ / "D/korv");
  WriteText(folder_ / "D/korv/KOVREMAT.COM", "mine");
  EXPECT_EQ(RunSetup({"D"}).status, 1);
  EXPECT_FALSE(fs::exists(folder_ / "D/WORK"));

  // A file where a folder goes.
  WriteText(folder_ / "E", "a file");
  ProgramRun onAFile = RunSetup({"E"});
  EXPECT_EQ(onAFile.status, 1);
  EXPECT_NE(onAFile.errors.find("cannot make the folder"), std::string::npos) << onAFile.errors;
  EXPECT_EQ(ReadText(folder_ / "E"), "a file");
}

// A closed standard output takes nothing of the installation's files; one
// that cannot take the start line fails the run.
TEST_F(KorvSetup, StandardStreamsThatAreClosedOrFull) {
  const std::string setup = Quoted(std::string(KORV_BIN) + "/korv-setup");
  auto shell = [&](const std::string& line) {
    const int raw = std::system(("cd " + Quoted(folder_.string()) + " && " + line).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(shell(setup + " C </dev/null >&- 2>&-"), 0);
  ASSERT_EQ(RunSetup({"R"}).status, 0);
  for (const char* file : {"WORK/USRFL.ZEL", "WORK/DEFAULTS.ZEL", "WORK/s.exe", "KORV/kovremat.com"}) {
    EXPECT_EQ(ReadText(folder_ / "C" / file), ReadText(folder_ / "R" / file)) << file;
  }
  EXPECT_EQ(shell(setup + " F </dev/null >/dev/full 2>full.txt"), 1);
  EXPECT_NE(ReadText(folder_ / "full.txt").find("korv-setup: standard output: cannot be written: disk full"),
            std::string::npos);
}

TEST_F(KorvSetup, UsageAndHelp) {
  EXPECT_EQ(RunSetup({}).status, 2);
  EXPECT_EQ(RunSetup({"A", "B"}).status, 2);
  ProgramRun help = RunSetup({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("usage: korv-setup DIR\n")) << help.output;
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
