// korv-setup as a newcomer runs it: it makes the installation, refuses to
// make it twice, and the line it prints starts an imgconv that converts a
// picture put into the installation.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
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

// The start line is the run's answer: a standard output that is closed or
// full fails the run, and the installation no one can start goes too.
TEST_F(KorvSetup, AStartLineThatCannotBePrintedLeavesNothing) {
  const std::string setup = Quoted(std::string(KORV_BIN) + "/korv-setup");
  auto shell = [&](const std::string& line) {
    const int raw = std::system(("cd " + Quoted(folder_.string()) + " && " + line).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(shell(setup + " C </dev/null >&- 2>&-"), 1);
  EXPECT_EQ(shell(setup + " D </dev/null >&- 2>closed.txt"), 1);
  EXPECT_EQ(ReadText(folder_ / "closed.txt"),
            "korv-setup: standard output: cannot be written: Bad file descriptor\n");
  EXPECT_EQ(shell(setup + " F </dev/null >/dev/full 2>full.txt"), 1);
  EXPECT_EQ(ReadText(folder_ / "full.txt"),
            "korv-setup: standard output: cannot be written: disk full\n");
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"closed.txt", "full.txt"}));
  EXPECT_EQ(RunSetup({"C"}).status, 0);
}

// A disk that fills while the files are written (files larger than 200
// bytes cannot be written here): no success line, and what the run made
// is gone, the folders it made included; what was there stays.
TEST_F(KorvSetup, AFailedRunLeavesNothingItMade) {
  fs::create_directories(folder_ / "G/IMAGES");
  WriteText(folder_ / "G/IMAGES/PIC.TGA", SmallTga());
  for (const char* drive : {"F", "G"}) {
    SCOPED_TRACE(drive);
    // SIGXFSZ ignored, so the write that goes past the limit fails instead.
    const ProgramRun full =
        RunProgram("korv-setup", {drive}, {}, folder_,
                   std::string("trap '' XFSZ; ") + kBounded + "prlimit --fsize=200 ");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.output, "");
    EXPECT_EQ(full.errors, "korv-setup: cannot write " + (folder_ / drive).string() +
                               "/WORK/DEFAULTS.ZEL: File too large\n");
  }
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"G"}));
  EXPECT_EQ(Names(folder_ / "G"), (std::vector<std::string>{"IMAGES"}));
  EXPECT_EQ(ReadText(folder_ / "G/IMAGES/PIC.TGA"), SmallTga());
  EXPECT_EQ(RunSetup({"F"}).status, 0);
  EXPECT_EQ(RunSetup({"G"}).status, 0);
}

// DIR is taken as the file system resolves it: a ".." after a symbolic link
// leads to the link's target's parent, as cd and mkdir take it.
TEST_F(KorvSetup, TheFolderIsWhereTheFileSystemFindsIt) {
  fs::create_directories(folder_ / "far/deep");
  fs::create_symlink("far/deep", folder_ / "lk");
  const ProgramRun made = RunSetup({"lk/../x"});
  ASSERT_EQ(made.status, 0) << made.errors;
  EXPECT_TRUE(made.output.starts_with("korv-setup: made an installation of imgconv in " +
                                      (folder_ / "far/x").string() + ", its drive C:\n"))
      << made.output;
  EXPECT_TRUE(fs::is_regular_file(folder_ / "far/x/WORK/USRFL.ZEL"));
  EXPECT_FALSE(fs::exists(folder_ / "x"));
}

TEST_F(KorvSetup, FoldersItCannotUseAreRefusedWithTheReason) {
  fs::create_symlink("nowhere", folder_ / "dangling");
  const ProgramRun dangling = RunSetup({"dangling"});
  EXPECT_EQ(dangling.status, 1);
  EXPECT_EQ(dangling.errors,
            "korv-setup: dangling: is a symbolic link to nothing; name a new folder\n");
  EXPECT_TRUE(fs::is_symlink(folder_ / "dangling"));
  // PC_DRIVES separates drives with ';': the start line would not work.
  const ProgramRun semicolon = RunSetup({"a;b"});
  EXPECT_EQ(semicolon.status, 1);
  EXPECT_EQ(semicolon.errors, "korv-setup: " + (folder_ / "a;b").string() +
                                  ": a ';' cannot be in a drive's folder (PC_DRIVES ends the "
                                  "drive there); name another folder\n");
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"dangling"}));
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
