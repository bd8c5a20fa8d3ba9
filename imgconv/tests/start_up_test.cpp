// What start-up takes from the environment and the configuration files, in
// process: the pointing device and tablet port, the directories and their
// drive fix, the last-files list, the pointer range, Ctrl-Break.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/program_heap.h"
#include "imgconv/program/configuration_files.h"
#include "imgconv/program/environment_checks.h"
#include "imgconv/program/imgconv.h"
#include "imgconv/shell/pointer.h"
#include "imgconv/shell/settings.h"
#include "imgconv/tests/test_images.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace imgconv::testing {
namespace {

// Each test gets a directory of its own, mapped as drive C through PC_DRIVES, so a file written at
// a host path under dir is what the code under test finds in C:\. gtest builds a new fixture for
// each test, so settings starts from its defaults; within one test it is shared, and later cases
// see what earlier ones left.
class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempDir();
    setenv("PC_DRIVES", ("C=" + dir).c_str(), 1);
    settings.startDirectory = "C:\\";
    pc::input::Reset();
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a variable left set would reach the next
    // test run in it.
    for (const char* name : {"PC_DRIVES", "ZEL", "CHKMEM"}) unsetenv(name);
    pc::dos::SetCtrlBreakCheck(true);
    std::filesystem::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // reader opens it. Each call replaces the earlier file.
  void UserFile(const std::string& text) { std::ofstream(dir + "/USRFL.ZEL") << text; }

  std::string dir;
  Settings settings;
};

TEST_F(StartUpTest, ZelNamesTheDeviceAndThePortALaterWordWinning) {
  const struct {
    const char* zel;  // nullptr: unset
    uint16_t device;
    uint8_t port;
    uint16_t base;
    bool biosSetUp;
  } cases[] = {
      {nullptr, kPointingMouse, 1, 0x3F8, true},
      {"nothing of ours", kPointingMouse, 1, 0x3F8, true},
      {"T510C TCOM2", kPointingTablet, 2, 0x2F8, true},
      {"mouse tcom3", kPointingMouse, 3, 0x3E8, false},
      {"t510c,mouse", kPointingMouse, 1, 0x3F8, true},   // MOUSE is looked for after T510C
      {"TCOM4 TCOM1", kPointingMouse, 4, 0x2E8, false},  // and TCOM4 after TCOM1
  };
  // The cases run on one Settings, so the order matters: "t510c,mouse" follows a case that left
  // port 3 and still has to give port 1.
  for (auto c : cases) {
    if (c.zel) {
      setenv("ZEL", c.zel, 1);
    } else {
      unsetenv("ZEL");
    }
    // Starts the record of serial set-up calls afresh, so the count below is this case's alone.
    pc::input::Reset();
    EXPECT_EQ(ReadZelVariable(settings), c.device) << (c.zel ? c.zel : "unset");
    EXPECT_EQ(settings.tabletPort, c.port) << (c.zel ? c.zel : "unset");
    EXPECT_EQ(settings.tabletPorts.data, c.base);
    // The line status register of a PC serial port lies 5 above its base: 0x3F8 gives 0x3FD.
    EXPECT_EQ(settings.tabletPorts.lineStatus, c.base + 5);
    InitTabletPort(settings);
    // Ports 1 and 2 are expected to make one BIOS set-up call, ports 3 and 4 none.
    EXPECT_EQ(pc::input::SerialInitCalls().size(), c.biosSetUp ? 1u : 0u);
  }
}

TEST_F(StartUpTest, TheUserFileGivesTheDirectoriesABareDriveBecomingItsRoot) {
  const struct {
    const char* line3;
    const char* line4;
    const char* imageDirectory;
    const char* imagePath;
    const char* programPath;
  } cases[] = {
      {"Image dir  : C:\\IMAGES", "Programs: C:\\KORV", "C:\\IMAGES", "C:\\IMAGES\\", "C:\\KORV\\"},
      {"Image dir  : D:", "Programs: E:", "D:\\", "D:\\", "E:\\"},
      {"too short", "short", "", "\\", "\\"},
  };
  for (auto c : cases) {
    UserFile(std::string("one\ntwo\n") + c.line3 + "\r\n" + c.line4 + "\n5\n6\n7\n8\n9\n");
    ReadUserFile(settings);
    EXPECT_EQ(settings.imageDirectory, c.imageDirectory) << c.line3;
    EXPECT_EQ(settings.imagePath, c.imagePath) << c.line3;
    EXPECT_EQ(settings.programPath, c.programPath) << c.line4;
    EXPECT_EQ(settings.commandInterpreterPath, std::string(c.programPath) + "command.com");
  }
  UserFile("one\ntwo\n");  // fewer lines: empty values
  ReadUserFile(settings);
  EXPECT_EQ(settings.imageDirectory, "");
  // The limit of 128 counts the directory alone, without its 13-character label.
  UserFile("1\n2\nImage dir  : " + std::string(200, 'x') + "\n");
  ReadUserFile(settings);
  EXPECT_EQ(settings.imageDirectory.size(), 128u);
}

TEST_F(StartUpTest, LastFilesSwapTheirFirstTwoLinesAndAMissingFileEmptiesSeven) {
  settings.imagePath = "C:\\";
  // From the third line on, line n lands at index n - 1; only indexes 0 and 1 are crossed.
  std::ofstream(dir + "/lastfl") << "first\nsecond\nthird\nfourth\n5\n6\n7\n8\n9\n10\n";
  ReadLastFiles(settings);
  EXPECT_EQ(settings.lastFiles[0], "second");
  EXPECT_EQ(settings.lastFiles[1], "first");
  EXPECT_EQ(settings.lastFiles[2], "third");
  EXPECT_EQ(settings.lastFiles[8], "9");
  std::filesystem::remove(dir + "/lastfl");
  ReadLastFiles(settings);
  for (int slot = 0; slot < 7; ++slot) EXPECT_EQ(settings.lastFiles[size_t(slot)], "") << slot;
  EXPECT_EQ(settings.lastFiles[7], "8") << "slots 8 and 9 keep what they held";
}

TEST_F(StartUpTest, TheDefaultsRecordGivesThePointerRange) {
  // The filler shows up a read at the wrong place: the word at 184 is 0x34 + 0x12 * 256 = 0x1234,
  // while one byte early gives 0x34EE and one late 0xEE12.
  std::vector<uint8_t> record(400, 0xEE);
  record[184] = 0x34;
  record[185] = 0x12;
  WriteFile(dir + "/DEFAULTS.ZEL", record);
  ReadDefaultsFile(settings);
  EXPECT_EQ(settings.pointerRange, 0x1234);
}

TEST_F(StartUpTest, TheHeapCheckSpeaksOnlyOfADifference) {
  uint8_t* block = korv::TakeHeapBlock(1000);
  // The baseline is taken with the block already held, so free heap and baseline agree and the
  // check stays silent.
  settings.heapBaseline = int32_t(korv::FreeHeap());
  ::testing::internal::CaptureStdout();
  CheckHeap(settings);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "everything was given back";
  std::string error;
  // The message waits for a key, so the script has to be loaded before the check that fails.
  ASSERT_TRUE(pc::input::LoadScript("type k\n", error));
  // A baseline 1000 above the free heap looks like 1000 bytes never given back.
  settings.heapBaseline = int32_t(korv::FreeHeap() + 1000);
  ::testing::internal::CaptureStdout();
  CheckHeap(settings);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Memory error: memavail=" + std::to_string(korv::FreeHeap()) +
                " hmem=" + std::to_string(settings.heapBaseline) + "\n");
  EXPECT_EQ(settings.lastKey, 'k');
  korv::GiveBackHeapBlock(block, 1000);
  EXPECT_EQ(block, nullptr);
}

TEST_F(StartUpTest, CtrlBreakIsLeftOnOnlyWhenChkmemIsExactlyOn) {
  for (const char* value : {"ON", "on", "", static_cast<const char*>(nullptr)}) {
    if (value) {
      setenv("CHKMEM", value, 1);
    } else {
      unsetenv("CHKMEM");
    }
    // Each case starts with the check on, so a SIGINT found ignored is the work of ApplyChkMem and
    // not of the case before.
    pc::dos::SetCtrlBreakCheck(true);
    ApplyChkMem();
    struct sigaction now {};
    // With a null new action, sigaction only reports the handler in force.
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler == SIG_IGN, !(value && std::string(value) == "ON"))
        << (value ? value : "unset");
  }
}

}  // namespace
}  // namespace imgconv::testing
