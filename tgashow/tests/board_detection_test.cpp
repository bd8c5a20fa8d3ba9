/*
 * Checks the search for a board, depth detection and GraphInit against board models that answer on
 * the bus in place of hardware. A test adds boards at chosen ports and segments, calls the
 * detection functions or the driver, and then looks at the results, the models' state or the log
 * of port reads. The models are shared by the tests and the environment belongs to the process, so
 * the fixture resets both before a test starts.
 */
#include "tgashow/board_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tgashow/plyxa_parameters.h"
#include "tgashow/plyxa_registers.h"
#include "tgashow/tests/board_models.h"

namespace tgashow {
namespace {

using tgashow_test::Boards;

class DetectionTest : public testing::Test {
 protected:
  void SetUp() override {
    Boards().Reset();
    // Values inherited from the shell would otherwise redirect the probe or change the wanted
    // depth.
    unsetenv("PLYXA");
    unsetenv("PLYXASET");
  }
  void TearDown() override { Boards().Reset(); }
  BoardDriver driver_;
};

// The I/O bases whose raster counter was read, in first-read order of each run.
std::vector<uint16_t> CounterBasesRead() {
  std::vector<uint16_t> bases;
  for (uint16_t port : Boards().reads) {
    // Subtracting the counter's offset turns a port into its base; reads of other ports mostly
    // fall outside the range and drop out. Only neighbouring repeats are merged, so a base that is
    // visited again later shows up twice.
    uint16_t base = uint16_t(port - kModePort);
    if (base >= 0x200 && base <= 0x2F0 && (bases.empty() || bases.back() != base))
      bases.push_back(base);
  }
  return bases;
}

TEST_F(DetectionTest, BoardAt2E0IsFoundAfterEveryEarlierBase) {
  Boards().Add(0x2E0, 0xA000, 16);
  int16_t wanted = 16;
  uint16_t io = 0x220, segment = 0xA000;
  ASSERT_TRUE(ProbeBoard(wanted, io, segment));
  EXPECT_EQ(io, 0x2E0);
  EXPECT_EQ(segment, 0xA000);
  EXPECT_EQ(wanted, 16);
  std::vector<uint16_t> bases = CounterBasesRead();
  // 0x220 twice, 0x280 never, 0x2E0 last.
  const std::vector<uint16_t> expected = {0x220, 0x230, 0x200, 0x210, 0x240, 0x250, 0x260, 0x270,
                                          0x220, 0x290, 0x2A0, 0x2B0, 0x2C0, 0x2D0, 0x2E0};
  EXPECT_EQ(bases, expected);
}

TEST_F(DetectionTest, SegmentsAreTriedInTableOrder) {
  // The board sits at 0x230 while the search starts from 0x220 and 0xA000, so both values must be
  // replaced, and the unset depth must come back as 24.
  for (uint16_t segment : {0xB000, 0xC000, 0x8000}) {
    Boards().Reset();
    Boards().Add(0x230, segment, 24);
    int16_t wanted = -1;
    uint16_t io = 0x220, found = 0xA000;
    ASSERT_TRUE(ProbeBoard(wanted, io, found)) << std::hex << segment;
    EXPECT_EQ(io, 0x230);
    EXPECT_EQ(found, segment);
    EXPECT_EQ(wanted, 24);
  }
}

TEST_F(DetectionTest, WantedDepthBeatsTheFirstBoardFound) {
  // The 16-bit board would be met first, but the search has to go on until it reaches the 32-bit
  // one.
  Boards().Add(0x220, 0xA000, 16);
  Boards().Add(0x240, 0xD000, 32);
  int16_t wanted = 32;
  uint16_t io = 0, segment = 0;
  ASSERT_TRUE(ProbeBoard(wanted, io, segment));
  EXPECT_EQ(io, 0x240);
  EXPECT_EQ(segment, 0xD000);
  EXPECT_EQ(wanted, 32);

  // With no 32-bit board present, the one that exists is taken and wanted is changed to its depth.
  // io still holds 0x240 from the first half, so the check proves that it is written.
  Boards().Reset();
  Boards().Add(0x220, 0xA000, 16);
  wanted = 32;
  ASSERT_TRUE(ProbeBoard(wanted, io, segment));
  EXPECT_EQ(io, 0x220);
  EXPECT_EQ(wanted, 16);
}

TEST_F(DetectionTest, NothingFoundLeavesTheValues) {
  int16_t wanted = 8;
  uint16_t io = 0x220, segment = 0xA000;
  EXPECT_FALSE(ProbeBoard(wanted, io, segment));
  EXPECT_EQ(wanted, 8);
  EXPECT_EQ(io, 0x220);
  EXPECT_EQ(segment, 0xA000);
}

// Detection has to write to the frame and, for the M8, to a lookup-table entry. Distinct bytes are
// planted beforehand so that a missing restore shows, and the mask and the low mode byte must be
// back at 0.
TEST_F(DetectionTest, DepthOfEveryBoardAndTheFramePutBack) {
  struct Case {
    int depth;
    bool m8;
    int16_t detected;
  };
  for (Case c : {Case{8, false, 8}, Case{8, true, -8}, Case{16, false, 16}, Case{24, false, 24},
                 Case{32, false, 32}}) {
    Boards().Reset();
    Boards().Add(0x250, 0xE000, c.depth, c.m8);
    pc::boards::PlyxaState& state = Boards().State(0);
    state.frame[0] = 0x12, state.frame[1] = 0x34, state.frame[2] = 0x56;
    state.lut[0][0][125] = 0x3C;
    EXPECT_TRUE(RasterCounterAlive(0x250));
    EXPECT_TRUE(MemoryPresent(0x250, 0xE000));
    EXPECT_FALSE(MemoryPresent(0x250, 0xA000));
    EXPECT_EQ(DetectDepth(0x250, 0xE000), c.detected) << c.depth;
    EXPECT_EQ(state.frame[0], 0x12);
    EXPECT_EQ(state.frame[1], 0x34);
    EXPECT_EQ(state.frame[2], 0x56);
    EXPECT_EQ(state.mask, 0);
    EXPECT_EQ(state.mode & 0xFF, 0);
    EXPECT_EQ(state.lut[0][0][125], 0x3C);  // the M8 test puts its entry back
  }
}

TEST_F(DetectionTest, MemoryThatReadsAllOnesMustTakeAZero) {
  Boards().Add(0x220, 0xA000, 16);
  pc::boards::PlyxaState& state = Boards().State(0);
  // All ones is also what an empty address returns, so reading alone cannot tell this memory from
  // none.
  state.frame[0] = state.frame[1] = 0xFF;
  EXPECT_TRUE(MemoryPresent(0x220, 0xA000));
  EXPECT_EQ(state.frame[0], 0xFF);             // put back
  EXPECT_FALSE(MemoryPresent(0x220, 0x9000));  // nothing there: reads 0xFFFF, keeps nothing
}

// Port reads answered from a list, for counters that misbehave.
void ScriptCounter(std::vector<uint8_t> values, uint8_t after) {
  // The position is shared through a pointer because a const lambda cannot change its own captures
  // and std::function may copy it; copies then continue the same sequence. Once the list is used
  // up, after is returned for good, whichever port is read.
  auto next = std::make_shared<size_t>(0);
  Boards().readScript = [values, after, next](uint16_t) -> std::optional<uint8_t> {
    return *next < values.size() ? values[(*next)++] : after;
  };
}

TEST_F(DetectionTest, RasterCounterMustCountUpAndWrapToZero) {
  struct Case {
    std::vector<uint8_t> values;
    uint8_t after;
    bool alive;
  };
  // The ramp climbs from 1 to 30 without a wrap; the other list repeats a jump from 11 to 0 six
  // times, 24 values in all, so a return to zero has to be accepted as normal.
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 30; ++i) ramp.push_back(uint8_t(i + 1));
  std::vector<uint8_t> wraps;  // 10, 11, 0, 1 over and over: four changes a round
  for (int i = 0; i < 6; ++i) wraps.insert(wraps.end(), {10, 11, 0, 1});
  const Case cases[] = {
      {{}, 0, false},              // never changes
      {{}, 0xFF, false},           // no board: above 243
      {{200, 250}, 250, false},    // jump past 243
      {{10, 5}, 5, false},         // goes back, not to 0
      {ramp, 30, true},            // 30 changes
      {{10, 11, 0, 1}, 1, false},  // four changes only
      {wraps, 1, true},            // 24 changes
  };
  for (const Case& c : cases) {
    // Installing a new script also restarts the position at the first value.
    ScriptCounter(c.values, c.after);
    EXPECT_EQ(RasterCounterAlive(0x220), c.alive) << c.values.size();
  }
}

TEST_F(DetectionTest, GraphInitWithoutBoardKeepsDefaultsAndReportsTheCounter) {
  // With no board the counter reads 0xFF throughout, so WaitRaster sees it leave 0 but never
  // return, and uses up its budget.
  EXPECT_EQ(driver_.GraphInit(-1), -1);
  EXPECT_EQ(driver_.parameters.ioBase, 0x220);
  EXPECT_EQ(driver_.parameters.segment, 0xA000);
  EXPECT_EQ(driver_.parameters.boardType, 16);
}

TEST_F(DetectionTest, GraphInitDetectsTheDepthWherePlyxaPoints) {
  Boards().Add(0x250, 0xD000, 32);
  setenv("PLYXA", "2468", 1);  // segment 0xD000, I/O 0x250
  EXPECT_EQ(driver_.GraphInit(-1), 0);
  EXPECT_EQ(driver_.parameters.ioBase, 0x250);
  EXPECT_EQ(driver_.parameters.segment, 0xD000);
  EXPECT_EQ(driver_.parameters.boardType, 32);
  // Nothing answers there: the type falls back to 16.
  setenv("PLYXA", "3", 1);
  // The same driver runs again: GraphInit starts from fresh records, so neither 0x250 nor the type
  // 32 of the first run may survive.
  EXPECT_EQ(driver_.GraphInit(-1), -1);
  EXPECT_EQ(driver_.parameters.ioBase, 0x200);
  EXPECT_EQ(driver_.parameters.boardType, 16);
  unsetenv("PLYXA");
}

TEST_F(DetectionTest, ArgumentBeatsKeyTAndKeyTSteersTheProbe) {
  Boards().Add(0x220, 0xA000, 16);
  Boards().Add(0x240, 0xD000, 32);
  // T32 makes the probe pass over the 16-bit board at 0x220.
  setenv("PLYXASET", "T32", 1);
  EXPECT_EQ(driver_.GraphInit(-1), 0);
  EXPECT_EQ(driver_.parameters.ioBase, 0x240);
  EXPECT_EQ(driver_.parameters.boardType, 32);
  // With PLYXA set nothing is probed, and the argument beats T8.
  setenv("PLYXASET", "T8", 1);
  setenv("PLYXA", "3", 1);
  // The result is not checked, because no board sits at the address PLYXA gives and the counter
  // wait fails; the records are filled in regardless.
  driver_.GraphInit(24);
  unsetenv("PLYXA");
  EXPECT_EQ(driver_.parameters.boardType, 24);
  EXPECT_EQ(driver_.parameters.maxBank, 32);
  // 32 banks give 512 / 32 = 16 rows and 32 >> 4 = 2.
  EXPECT_EQ(driver_.parameters.rowsPerBank, 16);
  EXPECT_EQ(driver_.parameters.pixelShift, 2);
  EXPECT_EQ(driver_.parameters.bytesPerPixel, 3);
  unsetenv("PLYXASET");
}

}  // namespace
}  // namespace tgashow
