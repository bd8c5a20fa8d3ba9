// dispsetup as a user runs it: the built program against a simulated older
// board made by plyxa-sim, with stand-in display programs, judged by what
// it prints, its exit status, the port trace and the board it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "dispsetup/tests/board_fixture.h"
#include "pc/ports/bus.h"

namespace dispsetup {
namespace {

using fixtures::JsonInts;
using fixtures::JsonNumber;
using fixtures::Outcome;

// The space at the end lets a test append another assignment, such as PC_TRACE.
const std::string kBoardSetting = "PLYXA=37 DISPLAYCFG='DH720 DV578' ";  // I/O 0x220

// The display registers the preset leaves, by index (21 is not written).
const std::vector<int> kPresetRegisters = {64,  363, 20, 261, 363, 17, 0, 511, 64, 64, 20,
                                           261, 20,  22, 0,   511, 0,  0, 0,   3,  0,  0};

struct Access {
  bool write;
  uint16_t port;
  uint16_t value;
};

// Keeps the accesses in the order of the trace and drops lines that do not have all four fields.
// "out 0x0F00 b 0x85" becomes a write of 0x85 to port 0x0F00; the width letter is read but not
// kept, so the tests cannot tell widths apart.
std::vector<Access> ParseTrace(const std::string& trace) {
  std::vector<Access> accesses;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    // Three characters at most are read into `direction`, which leaves room for the terminator.
    char direction[4] = {}, width = 0;
    unsigned port = 0, value = 0;
    if (std::sscanf(line.c_str(), "%3s 0x%x %c 0x%x", direction, &port, &width, &value) == 4) {
      accesses.push_back({std::string(direction) == "out", uint16_t(port), uint16_t(value)});
    }
  }
  return accesses;
}

class DispsetupRun : public fixtures::BoardTest {
 protected:
  // A caller's `environment` replaces the board setting instead of adding to it, and Command
  // clears the inherited variables, so a test that still needs the board must pass kBoardSetting
  // along.
  Outcome Dispsetup(const std::string& arguments, const std::string& environment = kBoardSetting) {
    return Command("dispsetup", arguments, environment);
  }
};

// Checks the trace in two ways: the writes alone against a full expected list, and the reads
// between them, which split the writes into groups and show what was waited for.
TEST_F(DispsetupRun, PresetWritesEachGroupAfterItsWaitsAndEndsAtMode8000) {
  AddBoard();
  Outcome run = Dispsetup("", kBoardSetting + "PC_TRACE=trace.txt");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);

  // With the base at 0x220, `counter` is 0xE20 and `data` is 0x621. The mode bytes are written to
  // the same port the counter is read from.
  const uint16_t io = 0x220, counter = io + 3072, data = io + 1025;
  std::vector<Access> expected;
  // The order is part of what is checked: it alternates between low and high indexes at first and
  // takes 20 before 4. Index 21 is absent.
  for (int i : {0, 8, 1, 9, 2, 10, 3, 11, 20, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19}) {
    uint16_t value = uint16_t(kPresetRegisters[size_t(i)]);
    expected.push_back({true, counter, 0x01});
    expected.push_back({true, data, uint16_t(i)});
    // Bit 7 of the mode byte carries bit 8 of the value, and the data port gets the low eight
    // bits. Register 1 holds 363, or 0x16B, so 0xC1 goes out here and 0x6B follows.
    expected.push_back({true, counter, uint16_t(0x41 | (value & 0x100 ? 0x80 : 0))});
    expected.push_back({true, data, uint16_t(value & 0xFF)});
  }
  const std::vector<Access> rest = {
      {true, counter, 0x01}, {true, counter + 1, 0x80},  // mode 8001h
      {true, io + 1027, 15},                             // vertical pan
      {true, io + 1024, 0},                              // control
      {true, io + 0, 0},     {true, io + 1, 0},          // border
      {true, io + 2, 0},     {true, io + 3, 0},
      {true, counter, 0x00}, {true, counter + 1, 0x80},  // mode 8000h
  };
  expected.insert(expected.end(), rest.begin(), rest.end());

  std::vector<Access> accesses = ParseTrace(Read("trace.txt"));
  std::vector<Access> writes;
  std::vector<size_t> groupSizes;
  bool sawNonZero = false;  // an agreed non-zero counter before the table
  // Walks the trace once. A read is used only for the non-zero check, and a write either extends
  // the current group or opens a new one.
  for (size_t i = 0; i < accesses.size(); ++i) {
    const Access& a = accesses[i];
    if (!a.write) {
      // Two neighbouring reads with the same non-zero value count as agreed, and only while
      // nothing has been written yet.
      if (writes.empty() && i > 0 && !accesses[i - 1].write && a.value != 0 &&
          a.value == accesses[i - 1].value) {
        sawNonZero = true;
      }
      continue;
    }
    writes.push_back(a);
    // A write directly after a write belongs to the same group. The earlier write has already put
    // an entry in `groupSizes`, so back() has something to refer to.
    if (i > 0 && accesses[i - 1].write) {
      ++groupSizes.back();
      continue;
    }
    // A group of writes starts: the counter has just read 0 twice.
    ASSERT_GE(i, 2u);
    for (size_t back : {i - 1, i - 2}) {
      EXPECT_EQ(accesses[back].port, counter) << "before write " << writes.size();
      EXPECT_EQ(accesses[back].value, 0) << "before write " << writes.size();
    }
    groupSizes.push_back(1);
  }
  EXPECT_TRUE(sawNonZero);
  // Has to be an ASSERT: the loop below indexes both lists by the length of `writes` and would run
  // past the end of `expected` if that were shorter.
  ASSERT_EQ(writes.size(), expected.size());
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].port, expected[i].port) << "write " << i;
    EXPECT_EQ(writes[i].value, expected[i].value) << "write " << i;
  }
  // The table in one go, then mode, pan, control, border and mode, each after its wait.
  EXPECT_EQ(groupSizes, (std::vector<size_t>{84, 2, 1, 1, 4, 2}));
  // Between pan and control the overscan strobe is read.
  EXPECT_EQ(std::count_if(accesses.begin(), accesses.end(),
                          [&](const Access& a) { return !a.write && a.port == io + 2050; }),
            1);
}

TEST_F(DispsetupRun, DumpShowsThePresetOverWhatWasThere) {
  AddBoard();
  // 0x5A, or 90, is not among the preset's values, so a register the program failed to write would
  // show up in the dump.
  for (uint16_t offset : {0, 1, 2, 3, 1024, 1027}) pc::ports::OutByte(0x220 + offset, 0x5A);
  for (uint8_t i = 0; i < 22; ++i) {
    // The same four steps the preset uses for a register: mode byte, index, mode byte with bit 6
    // set, value. Bit 7 stays clear, so the ninth bit of each register is 0 and register 21 reads
    // back as plain 0x5A.
    pc::ports::OutByte(0x220 + 3072, 0x00);
    pc::ports::OutByte(0x220 + 1025, i);
    pc::ports::OutByte(0x220 + 3072, 0x40);
    pc::ports::OutByte(0x220 + 1025, 0x5A);
  }
  // Command runs everything in the test's folder, so the file `started` would appear there if the
  // display program were run.
  WriteDisplayProgram("touch started");

  Outcome run = Dispsetup("");
  EXPECT_EQ(run.status, 0) << run.out;
  std::string dump = Dump();
  std::vector<int> display = kPresetRegisters;
  display[21] = 0x5A;  // not one of the preset's
  EXPECT_EQ(JsonInts(dump, "display"), display);
  EXPECT_EQ(JsonNumber(dump, "pan"), 15);
  EXPECT_EQ(JsonNumber(dump, "control"), 0);
  EXPECT_EQ(JsonNumber(dump, "border"), 0);
  EXPECT_EQ(JsonNumber(dump, "mode"), 0x8000);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "started"));  // no argument: nothing run
}

TEST_F(DispsetupRun, DisplayProgramEndings) {
  struct Case {
    const char* ending;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {"exit 0", "", 0},
      {"exit 9", "", 0},
      {"exit 3", "Failure to execndl, dos_exit_code=3\n", 115},
      {"kill -KILL $$", "Failure to execndl, ended by signal 9 (Killed)\n", 115},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ / "test.machine");
    AddBoard();
    // The display program finds the board preset and free to use.
    WriteDisplayProgram("printf '%s\\n' \"$@\" > arguments\n'" KORV_BIN
                        "/plyxa-sim' dump > during.json\n" +
                        std::string(c.ending));
    WriteFile("keys", "key Enter\n");
    Outcome run = Dispsetup("M2", kBoardSetting + "PC_INPUT=keys");
    EXPECT_EQ(run.out, c.out) << c.ending;
    EXPECT_EQ(run.status, c.status) << c.ending;
    EXPECT_EQ(Read("arguments"), "M2\n") << c.ending;
    EXPECT_EQ(JsonNumber(Read("during.json"), "mode"), 0x8000) << c.ending;
    EXPECT_EQ(JsonInts(Read("during.json"), "display"), kPresetRegisters) << c.ending;
    EXPECT_EQ(JsonNumber(Dump(), "mode"), 0x8001) << c.ending;
  }
}

TEST_F(DispsetupRun, FailureReportsWaitForAKey) {
  AddBoard();
  WriteDisplayProgram("exit 3");
  Outcome run = Dispsetup("x");  // no key to give: the input runs out at the key wait
  // Standard input is /dev/null and PC_INPUT is not set, so the wait finds no key. The same
  // failure with a key at hand ends with 0.
  EXPECT_EQ(run.status, 86) << run.out;
  EXPECT_NE(run.out.find("Failure to execndl, dos_exit_code=3\n"), std::string::npos) << run.out;
}

TEST_F(DispsetupRun, MissingDisplayProgramIsReportedWithItsDosError) {
  AddBoard();
  WriteFile("keys", "key Enter\n");
  Outcome run = Dispsetup("x", kBoardSetting + "PC_INPUT=keys");
  EXPECT_EQ(run.out, "Failure to Execdos: dalvex.exe x execdoserror = 2\n");
  EXPECT_EQ(run.status, 114);
  EXPECT_EQ(JsonNumber(Dump(), "mode"), 0x8001);
}

TEST_F(DispsetupRun, NoBoardAtTheIoBaseEndsWithTheTimeLimitMessage) {
  AddBoard(0x220);
  Outcome run = Dispsetup("x", "PLYXA=3 DISPLAYCFG='DH720 DV578'");  // I/O 0x200
  EXPECT_EQ(run.out,
            "No raster counter at I/O base 0x200 (no board there, or PLYXA names another base), "
            "system halted\n");
  // Unlike the configuration stops, which end with 0, this one has a status of its own.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(JsonInts(Dump(), "display"),
            std::vector<int>(22, 0));  // the board elsewhere untouched
}

// Every stop of the program's own beside the status it ends with; none
// touches the board, and --help touches nothing.
TEST_F(DispsetupRun, EachStopBeforeTheBoardEndsWithItsOwnStatus) {
  AddBoard();
  struct Case {
    const char* arguments;
    std::string environment;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {"x", "PLYXA=5 DISPLAYCFG='DH720 DV578'", "PLYXA VARIABLE IS NOT SET OR SET INCORRECTLY.\n",
       113},
      {"x", "DISPLAYCFG='DH720 DV578'", "PLYXA VARIABLE IS NOT SET OR SET INCORRECTLY.\n", 113},
      {"x", "PLYXA=37 DISPLAYCFG=DH720", "Unknown resolution, system halted\n", 111},
      {"x", "PLYXA=37",
       "The environmental variable DISPLAYCFG is not set correctly\n"
       "System halted, check your installation procedure.\n",
       110},
      {"--help", kBoardSetting, "", 0},
  };
  for (const Case& c : cases) {
    Outcome run = Dispsetup(c.arguments, c.environment + " PC_TRACE=trace.txt");
    if (std::string(c.arguments) == "--help") {
      EXPECT_EQ(run.out.rfind("usage: dispsetup [ARGUMENT]\n", 0), 0u) << run.out;
    } else {
      EXPECT_EQ(run.out, c.out) << c.environment;
    }
    EXPECT_EQ(run.status, c.status) << c.environment;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "trace.txt")) << c.environment;
  }
}

}  // namespace
}  // namespace dispsetup
