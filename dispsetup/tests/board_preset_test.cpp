// The display-register protocol of dispsetup in process, through the real
// bus to a board made by plyxa-sim.
#include "dispsetup/board_preset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispsetup/dispsetup.h"
#include "dispsetup/tests/board_fixture.h"

namespace dispsetup {
namespace {

using fixtures::JsonInts;

class BoardPreset : public fixtures::BoardTest {};

TEST_F(BoardPreset, ModeBit7FollowsBit8OfEachValueWhateverTheModeByte) {
  AddBoard(0x300);
  setenv("PC_TRACE", (dir_ / "trace.txt").c_str(), 1);
  const DisplayPair pairs[] = {{3, 0x1FF}, {4, 0x0AA}, {21, 0x100}};
  ASSERT_TRUE(
      WriteDisplayTable(0x300, pairs, 0x85));  // the index goes with the byte as given, bit 6 clear
  pc::ports::Close();
  unsetenv("PC_TRACE");

  std::vector<std::string> writes;
  std::istringstream trace(Read("trace.txt"));
  for (std::string line; std::getline(trace, line);) {
    if (line.rfind("out ", 0) == 0) writes.push_back(line);
  }
  const std::vector<std::string> expected = {
      "out 0x0F00 b 0x85", "out 0x0701 b 0x03", "out 0x0F00 b 0xC5", "out 0x0701 b 0xFF",
      "out 0x0F00 b 0x85", "out 0x0701 b 0x04", "out 0x0F00 b 0x45", "out 0x0701 b 0xAA",
      "out 0x0F00 b 0x85", "out 0x0701 b 0x15", "out 0x0F00 b 0xC5", "out 0x0701 b 0x00",
  };
  EXPECT_EQ(writes, expected);
  std::vector<int> display = JsonInts(Dump(), "display");
  ASSERT_EQ(display.size(), 22u);
  EXPECT_EQ(display[3], 0x1FF);
  EXPECT_EQ(display[4], 0x0AA);
  EXPECT_EQ(display[21], 0x100);
}

// Without a counter at the I/O base the preset gives up after its wait, with
// the status and message the program ends with, and writes nothing at all.
TEST_F(BoardPreset, NoCounterAtTheIoBaseIsAnErrorBeforeAnyWrite) {
  AddBoard(0x300);
  setenv("PC_TRACE", (dir_ / "trace.txt").c_str(), 1);
  korv::Status preset = PresetBoard(0x200);
  pc::ports::Close();
  unsetenv("PC_TRACE");

  ASSERT_FALSE(preset);
  EXPECT_EQ(preset.GetError().code, kExitNoRasterCounter);
  EXPECT_EQ(preset.GetError().text,
            "No raster counter at I/O base 0x200 (no board there, or PLYXA names another base), "
            "system halted");
  std::string trace = Read("trace.txt");
  EXPECT_NE(trace.find("in "), std::string::npos) << "the counter was read";
  EXPECT_EQ(trace.find("out "), std::string::npos) << trace.substr(0, 200);
}

}  // namespace
}  // namespace dispsetup
