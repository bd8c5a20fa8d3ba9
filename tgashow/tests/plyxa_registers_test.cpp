/*
 * Drives BoardDriver against a simulated board and compares the values the board received with the
 * driver's own shadow copy in its records. A test adds a board, may set PLYXASET, and calls
 * GraphInit, which finds the board and programs it; later setter calls then build on that state.
 * The last test skips GraphInit and exercises the low-level port reads directly.
 */
#include "tgashow/plyxa_registers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tgashow/plyxa_parameters.h"
#include "tgashow/tests/board_models.h"

namespace tgashow {
namespace {

using tgashow_test::Boards;

class RegistersTest : public testing::Test {
 protected:
  void SetUp() override {
    Boards().Reset();
    unsetenv("PLYXA");
    unsetenv("PLYXASET");
  }
  void TearDown() override {
    Boards().Reset();
    unsetenv("PLYXASET");
  }
  // Returns the state of board 0, so a test that needs a second, fresh board has to call Reset
  // before calling this again.
  pc::boards::PlyxaState& Board(int depth, bool m8 = false) {
    Boards().Add(0x220, 0xA000, depth, m8);
    return Boards().State(0);
  }
  BoardDriver driver_;
};

TEST_F(RegistersTest, GraphInitProgramsTheStartValues) {
  pc::boards::PlyxaState& board = Board(16);
  ASSERT_EQ(driver_.GraphInit(-1), 0);
  const PlyxaParameterRecord& p = driver_.parameters;
  EXPECT_EQ(p.boardType, 16);
  // Registers 0 and 1 span 341 - 85 = 256 columns, and 2 and 3 span 240 - 40 = 200 lines.
  // Registers 10 and 11 repeat the vertical pair.
  const int16_t expected[kDisplayRegisterCount] = {85,  341, 40, 240, 352, 1, 0, 511, 85, 85, 40,
                                                   240, 20,  22, 0,   511, 0, 0, 0,   3,  0,  0};
  for (int i = 0; i < kDisplayRegisterCount; ++i) {
    EXPECT_EQ(p.displayRegisters[i], expected[i]) << i;
    EXPECT_EQ(board.display[i], expected[i]) << i;  // the board holds what the shadow says
  }
  EXPECT_EQ(p.verticalPan, 56);
  EXPECT_EQ(board.pan, 56);
  // Saturation sits above the five hue bits: 4 * 32 + 16 = 144 = 0x90.
  EXPECT_EQ(p.satHue, 0x90);  // saturation 4, hue 16
  EXPECT_EQ(board.satHue, 0x90);
  EXPECT_EQ(p.vcrCon, 0x20);  // contrast 16
  EXPECT_EQ(board.control, 0x20);
  EXPECT_EQ(board.mode, p.modeRegister);
  EXPECT_EQ(p.modeRegister & 1, 1);
  EXPECT_EQ(board.mask, 0);
}

TEST_F(RegistersTest, VerticalWindowKeepsItsHeightInsideTheLimits) {
  struct Case {
    const char* plyxaSet;
    int16_t top, bottom, yoffset, pan;
  };
  const Case cases[] = {
      {"P241", 20, 261, 0, 15},    {"Y10", 30, 230, 10, 56},         {"Y100", 20, 220, 20, 56},
      {"Y-100", 61, 261, -21, 56}, {"P1Y-500", 260, 261, -120, 255},
  };
  for (const Case& c : cases) {
    // Without the reset, State(0) would still be the board of the previous case.
    Boards().Reset();
    pc::boards::PlyxaState& board = Board(32);
    setenv("PLYXASET", c.plyxaSet, 1);
    driver_.GraphInit(-1);
    EXPECT_EQ(board.display[2], c.top) << c.plyxaSet;
    EXPECT_EQ(board.display[3], c.bottom) << c.plyxaSet;
    EXPECT_EQ(board.display[10], c.top) << c.plyxaSet;
    EXPECT_EQ(board.display[11], c.bottom) << c.plyxaSet;
    EXPECT_EQ(driver_.parameters.yOffset, c.yoffset) << c.plyxaSet;
    EXPECT_EQ(board.pan, c.pan) << c.plyxaSet;
  }
}

TEST_F(RegistersTest, DisplayRegisterDataBit8RidesOnModeBit7) {
  pc::boards::PlyxaState& board = Board(32);
  driver_.GraphInit(-1);
  // 261 is 0x105: the low byte is 5 and bit 8 travels as mode bit 7, giving 0xC0 together with bit
  // 6. The value 7 has no bit 8, so bit 7 must be cleared again.
  driver_.SetDisplayRegister(3, 261);
  EXPECT_EQ(driver_.parameters.modeRegister & 0xC0, 0xC0);
  EXPECT_EQ(board.display[3], 261);
  driver_.SetDisplayRegister(4, 7);
  EXPECT_EQ(driver_.parameters.modeRegister & 0xC0, 0x40);
  EXPECT_EQ(board.display[4], 7);
}

TEST_F(RegistersTest, OverscanShowsBlackButKeepsTheColour) {
  pc::boards::PlyxaState& board = Board(16);
  driver_.GraphInit(-1);
  // The colour goes straight into the record; SetOverscan(0) is what later sends it to the board.
  driver_.parameters.borderColor = 0x00123456;
  driver_.SetOverscan(1);
  EXPECT_EQ(board.border, 0u);
  EXPECT_EQ(driver_.parameters.borderColor, 0x00123456u);
  EXPECT_EQ(board.display[0], 64);
  EXPECT_EQ(board.display[1], 363);
  EXPECT_EQ(board.display[4], 363);
  EXPECT_EQ(board.display[5], 17);
  driver_.SetOverscan(0);
  EXPECT_EQ(board.border, 0x00123456u);
  EXPECT_EQ(board.display[4], 352);
}

TEST_F(RegistersTest, SetPageWritesOnlyANewBank) {
  Board(8);
  driver_.GraphInit(-1);
  const uint16_t bank = 0x220 + kBankPort;
  // The count is taken after GraphInit so that bank writes made during setup do not matter.
  int before = Boards().WritesTo(bank);
  driver_.SetPage(3);
  driver_.SetPage(3);
  EXPECT_EQ(Boards().WritesTo(bank), before + 1);
  driver_.SetPage(4);
  EXPECT_EQ(Boards().WritesTo(bank), before + 2);
  EXPECT_EQ(Boards().State(0).bank, 4);
}

TEST_F(RegistersTest, M8BoardGetsItsRegisters) {
  pc::boards::PlyxaState& board = Board(8, true);
  // O and A arrive unscaled, as offset 70 in register 5 and gain 80 in register 4.
  setenv("PLYXASET", "O70A80V", 1);
  ASSERT_EQ(driver_.GraphInit(-1), 0);
  EXPECT_EQ(driver_.parameters.boardType, -8);
  EXPECT_EQ(driver_.m8.present, 1);
  EXPECT_EQ(board.m8Registers[5], 70);
  EXPECT_EQ(board.m8Registers[4], 80);
  EXPECT_EQ(board.m8Registers[3], 0x40);  // vcrOrCam in bit 6
  EXPECT_EQ(board.m8Registers[6], 0);
  EXPECT_EQ(driver_.m8.modeRegister & 0x0F, 0x0A);  // overscan off sets mode bit 3
  EXPECT_EQ(board.control & 0x80, 0);               // vcrOrCam goes to the M8, not the control byte
}

TEST_F(RegistersTest, LookupLoadsFillTheOutputMapAndRestoreTheMaps) {
  pc::boards::PlyxaState& board = Board(8, true);
  driver_.GraphInit(-1);
  driver_.SetM8InMap(2);
  uint8_t entries[3 * 4] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};  // blue, green, red, unused
  // The range 16 to 18 includes both ends, so three entries are loaded. The tables are indexed by
  // map, channel and entry with red as channel 0, the reverse of the byte order in the entries.
  driver_.LoadColorMap(entries, 5, 16, 18);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(board.lut[5][0][16 + i], entries[4 * i + 2]);
    EXPECT_EQ(board.lut[5][1][16 + i], entries[4 * i + 1]);
    EXPECT_EQ(board.lut[5][2][16 + i], entries[4 * i]);
  }
  // The output map is in the high four bits and the input map in the low four: 0x52.
  EXPECT_EQ(board.m8Registers[6], 5 << 4 | 2);
  EXPECT_EQ(driver_.m8.inMap, 2);

  ASSERT_EQ(driver_.LoadIdentityMap(3), 0);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(board.lut[3][0][i], i);
    ASSERT_EQ(board.lut[3][2][i], i);
  }
  EXPECT_EQ(driver_.m8.outMap, 5);  // the previous output map is back
  EXPECT_EQ(board.m8Registers[6] >> 4, 5);
  ASSERT_EQ(driver_.LoadIdentityMap(5), 0);
  // Entry 17 held red 6 from the earlier load, so this shows that the identity map replaced it.
  EXPECT_EQ(board.lut[5][0][17], 17);
}

TEST_F(RegistersTest, ReadStableAndWaitRaster) {
  auto flip = std::make_shared<int>(0);
  // Successive reads alternate between 0x90 and 0x91, so no two neighbouring reads agree. The
  // counter is shared so that copies of the script keep one sequence.
  Boards().readScript = [flip](uint16_t) -> std::optional<uint8_t> {
    return uint8_t(0x90 + ((*flip)++ & 1));
  };
  EXPECT_EQ(ReadStable(0x220 + kModePort), int16_t(0x9090));  // never settled
  Boards().readScript = nullptr;
  EXPECT_EQ(driver_.WaitRaster(), -1);  // nothing answers: the counter reads 0xFF for ever

  pc::boards::PlyxaState& board = Board(16);
  // GraphInit is not called here, so the port base has to be set by hand.
  driver_.parameters.ioBase = 0x220;
  board.raster = 100;
  EXPECT_EQ(driver_.WaitRaster(), 0);
  EXPECT_LE(board.raster, 1);  // just after the wrap
}

}  // namespace
}  // namespace tgashow
