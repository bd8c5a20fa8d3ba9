// dispsetup's reading of its environment (PLYXA, DISPLAYCFG, ZEL) and the
// CHKEXEC prompt of RunChecked, in process.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/plyxa_jumpers.h"
#include "dispsetup/display_program.h"
#include "dispsetup/dispsetup.h"
#include "dispsetup/plyxa_location.h"
#include "dispsetup/resolution.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace dispsetup {
namespace {

// Sets the process's environment variables, runs the readers of those variables and the checked
// start of a display program, and compares what comes back with tables of cases. Code that may end
// the program goes through RunCapturing, which turns the stop into a Stop holding the exit code
// and the printed text; pure decoders are called directly. The variables are shared by the whole
// process, so the fixture clears them after each test. The RunChecked tests add a folder with a
// small shell script and a key script holding one Enter.
struct Stop {
  int code;
  std::string out;
};

// Runs `body` as the program would; code 99 when it did not stop.
Stop RunCapturing(const std::function<void()>& body) {
  ::testing::internal::CaptureStdout();
  // RunProgram gives back either the code the body stopped with or 99, so 99 has to stay different
  // from every exit code tested here.
  int code = pc::dos::RunProgram([&] {
    body();
    return 99;
  });
  // Text still in stdio's buffer has to reach the capture before it is read back. Only one capture
  // can be open at a time, so a body must not call RunCapturing itself.
  fflush(stdout);
  return {code, ::testing::internal::GetCapturedStdout()};
}

class DispsetupEnvironment : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"PLYXA", "DISPLAYCFG", "ZEL", "CHKEXEC"}) unsetenv(name);
  }
};

TEST_F(DispsetupEnvironment, PlyxaTable) {
  struct Case {
    const char* value;
    uint16_t segment, ioBase;
  };
  // In these rows 6, 7 and 8 add 0x40, 0x20 and 0x10 to 0x200, so "3678" gives 0x270. Order counts
  // after a leading 3: in "3687" the 7 follows the 8 and adds nothing, leaving 0x250. After a
  // leading 7 it does not: "76" gives 0x260. After a leading 0 nothing is added.
  const Case cases[] = {
      {"3678", 0xA000, 0x270},
      {"3", 0xA000, 0x200},
      {"68", 0x8000, 0x250},
      {"0", 0xD000, 0x200},
      {"0678", 0xD000, 0x200},
      {"5", 0, 0},
      {"", 0, 0},
      {"37", 0xA000, 0x220},
      {"378", 0xA000, 0x230},
      {"38", 0xA000, 0x210},
      {"367", 0xA000, 0x260},
      {"3687", 0xA000, 0x250},
      {"4", 0x9000, 0x200},
      {"46", 0x9000, 0x240},
      {"6", 0x8000, 0x240},
      {"678", 0x8000, 0x270},
      {"8", 0x8000, 0x210},
      {"87", 0x8000, 0x210},
      {"36789", 0xA000, 0x270},
      // '2' and '7': the I/O digits as PlyxaJumpers reads them.
      {"23678", 0xE000, 0x270},
      {"2468", 0xD000, 0x250},
      {"24", 0xD000, 0x200},
      {"2", 0, 0x200},
      {"25", 0, 0x280},
      {"7", 0x8000, 0x220},
      {"78", 0x8000, 0x230},
      {"76", 0x8000, 0x260},
      {"7 8 6", 0x8000, 0x270},
  };
  for (const Case& c : cases) {
    PlyxaLocation location = DecodePlyxaLocation(c.value);
    EXPECT_EQ(location.segment, c.segment) << c.value;
    EXPECT_EQ(location.ioBase, c.ioBase) << c.value;
    // For these first digits the I/O base must also agree with the shared jumper decoder; its
    // segment is not compared. An empty value is fine here, as index 0 is then the terminating
    // null.
    if (c.value[0] == '2' || c.value[0] == '7') {
      uint16_t ioBase = 0, segment = 0;
      korv::DecodePlyxaJumpers(c.value, ioBase, segment);
      EXPECT_EQ(location.ioBase, ioBase) << c.value;
    }
  }
}

TEST_F(DispsetupEnvironment, PlyxaWithoutSegmentOrIoBaseStops) {
  // Both parts are required: "2" decodes to I/O base 0x200 but segment 0, and still stops.
  for (const char* value : {"5", "", "2", "9"}) {
    setenv("PLYXA", value, 1);
    Stop stop = RunCapturing(ReadPlyxaLocation);
    EXPECT_EQ(stop.code, kExitPlyxaNotSet) << value;
    EXPECT_EQ(stop.out, "PLYXA VARIABLE IS NOT SET OR SET INCORRECTLY.\n") << value;
  }
  unsetenv("PLYXA");
  EXPECT_EQ(RunCapturing(ReadPlyxaLocation).code, kExitPlyxaNotSet);
  setenv("PLYXA", "3678", 1);
  PlyxaLocation location;
  EXPECT_EQ(RunCapturing([&] { location = ReadPlyxaLocation(); }).code, 99);
  EXPECT_EQ(location.ioBase, 0x270);
}

TEST_F(DispsetupEnvironment, FindKeyNumberAsWritten) {
  struct Case {
    const char* key;
    const char* text;
    int16_t number;
    bool failed;
  };
  const Case cases[] = {
      {"DH", "DH720 DV578", 720, false},
      {"DV", "DH720 DV578", 578, false},  // ends the text
      {"DV", "DH 512, DV 482", 482, false},
      {"DH", "xDH=:0756", 756, false},
      {"DH", "DH-12x", -12, false},
      {"DV", "DH720 DV-", kExitUnknownResolution, true},  // a lone '-'
      {"DV", "DH720 DV", 0, true},
      {"dh", "DH720", kExitUnknownResolution, true},
      {"DH", "DHDV578", 578, false},  // skipping starts at the key's second character
      {"DH", "DH32767", 32767, false},
      {"DH", "DH-32768", -32768, false},
      {"DH", "DH66256", 0, true},  // beyond 16 bits, not wrapped onto 720
      {"DH", "DH99999999999999999999", 0, true},
      {"", "DH720", kExitUnknownResolution, true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected result, so the case passes only if FindKeyNumber sets
    // the flag on success as well as on failure.
    bool failed = !c.failed;
    int16_t number = FindKeyNumber(c.key, c.text, failed);
    EXPECT_EQ(failed, c.failed) << c.key << " in " << c.text;
    // The number counts only on success; in a failing row its value has no effect.
    if (!c.failed) {
      EXPECT_EQ(number, c.number) << c.key << " in " << c.text;
    }
  }
}

TEST_F(DispsetupEnvironment, DisplayConfiguration) {
  const std::string unknown = "Unknown resolution, system halted\n";
  struct Case {
    const char* value;  // nullptr: not set
    int code;
    std::string out;
  };
  // "DH720 DV579" yields two good numbers but no known pair, while "DH720" and "DH66256 DV578"
  // already fail at reading a number. All three end with the same code and message.
  const Case cases[] = {
      {"DH720 DV578", 99, ""},
      {"DH 512, DV 482", 99, ""},
      {"SVGA24 DH756 DV486", 99, ""},
      {"DH740 DV578", 99, ""},
      {"DH720", kExitUnknownResolution, unknown},
      {"dh720 dv578", kExitUnknownResolution, unknown},
      {"DH720 DV-", kExitUnknownResolution, unknown},
      {"DH720 DV579", kExitUnknownResolution, unknown},
      {"DH66256 DV578", kExitUnknownResolution, unknown},
      {"", kExitDisplayCfgNotSet,
       "The environmental variable DISPLAYCFG is not set correctly\n"
       "System halted, check your installation procedure.\n"},
      {nullptr, kExitDisplayCfgNotSet,
       "The environmental variable DISPLAYCFG is not set correctly\n"
       "System halted, check your installation procedure.\n"},
  };
  for (const Case& c : cases) {
    if (c.value) {
      setenv("DISPLAYCFG", c.value, 1);
    } else {
      unsetenv("DISPLAYCFG");
    }
    Stop stop = RunCapturing(CheckResolution);
    EXPECT_EQ(stop.code, c.code) << (c.value ? c.value : "unset");
    EXPECT_EQ(stop.out, c.out) << (c.value ? c.value : "unset");
  }
}

TEST_F(DispsetupEnvironment, ZelNamesTheMouseInAnyCase) {
  const std::pair<const char*, bool> cases[] = {
      {"MOUSE", true}, {"c:\\zel mouse 1", true}, {"T510C", false}, {"COM2", false}, {"", false}};
  for (auto [zel, mouse] : cases) {
    setenv("ZEL", zel, 1);
    EXPECT_EQ(PointingDeviceIsMouse(), mouse) << zel;
  }
}

class RunCheckedTest : public DispsetupEnvironment {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("korv-runchecked-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    program_ = (dir_ / "dalvex.exe").string();
    std::ofstream(program_) << "#!/bin/sh\necho \"$@\" > '" << (dir_ / "ran").string() << "'\n";
    chmod(program_.c_str(), 0755);
    pc::input::Reset();
    std::string error;
    ASSERT_TRUE(pc::input::LoadScript("key Enter\n", error)) << error;
  }
  void TearDown() override {
    // This override replaces the base version, so it must call it, or CHKEXEC would stay set for
    // later tests.
    DispsetupEnvironment::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // Empty when the script never ran; a run without arguments still leaves a newline.
  std::string Ran() {
    std::ifstream in(dir_ / "ran");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
  std::string program_;
};

TEST_F(RunCheckedTest, ChkexecPromptSetsTheMouseUpAgainFirst) {
  setenv("CHKEXEC", "ON", 1);
  Stop stop = RunCapturing([&] { EXPECT_EQ(RunChecked(program_ + " M2", true), 0); });
  EXPECT_EQ(stop.out, "\nReady to execdos: " + program_ + " M2\n");
  // The script held a single key, so a further read ends with the exhausted status only if the
  // prompt consumed it.
  EXPECT_EQ(RunCapturing([] { pc::input::ReadKey(); }).code, pc::input::kScriptExhaustedStatus)
      << "the prompt took the key";
  EXPECT_EQ(Ran(), "M2\n");
  const std::vector<pc::input::MouseCall> expected = {
      {0x0F, 15, 15}, {7, 0, 2504}, {8, 0, 2504}, {0x13, 10, 0}, {0x0B, 0, 0}};
  // Compares the whole list, so a missing, extra or reordered mouse call fails.
  EXPECT_EQ(pc::input::MouseCalls(), expected);
}

TEST_F(RunCheckedTest, NoMouseNoPromptAndFailureWithoutBell) {
  setenv("CHKEXEC", "on", 1);  // only "ON" asks
  std::string missing = (dir_ / "missing.exe").string();
  Stop stop = RunCapturing([&] { EXPECT_EQ(RunChecked(missing + " x", true), 2); });
  // The exact match also rules out the "Ready to execdos" line and a bell character on standard
  // output.
  EXPECT_EQ(stop.out, "Failure to Execdos: " + missing + " x execdoserror = 2\n");
  EXPECT_TRUE(pc::input::MouseCalls().empty());
  setenv("CHKEXEC", "ON", 1);
  // Here CHKEXEC does ask, but the mouse argument is false, so no mouse call may be made.
  RunCapturing([&] { RunChecked(program_, false); });
  EXPECT_TRUE(pc::input::MouseCalls().empty());
}

}  // namespace
}  // namespace dispsetup
