/*
 * Exercises a simulated display board through its port and memory calls. Each test has Make set up
 * a state and a board on it, drives that board with byte writes to ports and to the memory window,
 * then checks what reads back, the picture it renders or the state's fields. The fixture owns the
 * state, so a test can also look into it or change it directly. Make has to run before the
 * helpers, because they go through the board it creates.
 */
#include "pc/boards/plyxa.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pc::boards {
namespace {

constexpr uint16_t kIo = 0x240;
constexpr uint16_t kSegment = 0xD000;
constexpr uint32_t kWindow = kSegment * 16u;

class PlyxaTest : public testing::Test {
 protected:
  // Sets up the same state object afresh and puts a new board on it, so a test may call it again
  // to switch depth; references to the earlier board are then dangling.
  PlyxaBoard& Make(int depth, bool m8 = false) {
    InitPlyxaState(*state_, kIo, kSegment, depth, m8);
    board_ = std::make_unique<PlyxaBoard>(*state_);
    return *board_;
  }
  void Out(uint16_t offset, uint8_t value) { ASSERT_TRUE(board_->WritePort(kIo + offset, value)); }
  // Goes out as two byte writes, low half first: 0x7FFE puts 0xFE at `offset` and 0x7F at the next
  // port.
  void OutWord(uint16_t offset, uint16_t value) {
    Out(offset, uint8_t(value));
    Out(offset + 1, uint8_t(value >> 8));
  }
  uint16_t ReadWord(uint32_t offset) {
    uint8_t low, high;
    EXPECT_TRUE(board_->ReadMemory(kWindow + offset, low));
    EXPECT_TRUE(board_->ReadMemory(kWindow + offset + 1, high));
    return uint16_t(low | (high << 8));
  }
  void WriteWord(uint32_t offset, uint16_t value) {
    EXPECT_TRUE(board_->WriteMemory(kWindow + offset, uint8_t(value)));
    EXPECT_TRUE(board_->WriteMemory(kWindow + offset + 1, uint8_t(value >> 8)));
  }

  std::unique_ptr<PlyxaState> state_ = std::make_unique<PlyxaState>();
  // Declared after state_ so that it is destroyed first, while the state it works on still exists.
  std::unique_ptr<PlyxaBoard> board_;
};

// The depth test: both words all ones, then 0 written under mask 0x7FFE.
struct PatternCase {
  int depth;
  bool m8;
  uint16_t word0, word2;
};

// A set mask bit protects its memory bit. At 16 bits, mask 0x7FFE lets only bits 15 and 0 fall to
// 0, which leaves 0x7FFE; at 8 bits both bytes of a word show the mask's low byte, 0xFE.
TEST_F(PlyxaTest, WriteMaskGivesEachDepthItsPattern) {
  const PatternCase cases[] = {
      {8, false, 0xFEFE, 0xFEFE},  {8, true, 0xFEFE, 0xFEFE},   {16, false, 0x7FFE, 0x7FFE},
      {24, false, 0xFFFC, 0xFFFF}, {32, false, 0xFFFC, 0x7FFF},
  };
  for (const PatternCase& c : cases) {
    Make(c.depth, c.m8);
    OutWord(2048, 0);
    WriteWord(0, 0xFFFF);
    WriteWord(2, 0xFFFF);
    OutWord(2048, 0x7FFE);
    WriteWord(0, 0);
    WriteWord(2, 0);
    // The mask acts on reads too, so it goes back to 0 before the stored words are compared.
    OutWord(2048, 0);
    EXPECT_EQ(ReadWord(0), c.word0) << c.depth;
    EXPECT_EQ(ReadWord(2), c.word2) << c.depth;
    // With every bit protected the memory reads all ones, whatever it holds.
    OutWord(2048, 0xFFFF);
    EXPECT_EQ(ReadWord(0), 0xFFFF) << c.depth;
  }
}

TEST_F(PlyxaTest, RasterCounterCountsUpAndWraps) {
  Make(16);
  uint8_t value = 0, previous = 0;
  int wraps = 0, steps = 0;
  // The inclusive bound gives one read beyond three rounds of 244 values, so the third return to 0
  // falls inside the loop.
  for (int i = 0; i <= 3 * 244 * kPlyxaReadsPerLine; ++i) {
    ASSERT_TRUE(board_->ReadPort(kIo + 3072, value));
    ASSERT_LE(value, kPlyxaRasterLast);
    if (value != previous) {
      EXPECT_TRUE(value == previous + 1 || (previous == kPlyxaRasterLast && value == 0));
      // Reached only when the value changes, so a 0 that is read several times in a row counts as
      // one wrap.
      wraps += value == 0;
      ++steps;
    }
    previous = value;
  }
  EXPECT_EQ(wraps, 3);
  EXPECT_EQ(steps, 3 * 244);
}

TEST_F(PlyxaTest, DisplayRegistersThroughIndexThenData) {
  Make(32);
  // Word writes to the mode register, as tgashow makes them.
  OutWord(3072, 0x0001);
  Out(1025, 3);
  OutWord(3072, 0x00C1);  // data phase, data bit 8
  // 261 is 0x105: this port carries 0x05, and 0x80 in the mode register supplies the ninth bit.
  Out(1025, 261 & 0xFF);
  // Byte writes at 3072 and 3073, as dispsetup makes them.
  Out(3072, 0x01);
  Out(1025, 20);
  Out(3072, 0x41);
  Out(1025, 3);
  // Lands in the mode's upper half and leaves the lower one alone, hence 0x8041 below.
  Out(3073, 0x80);
  // An index beyond the 22 registers selects nothing.
  Out(3072, 0x01);
  Out(1025, 40);
  Out(3072, 0x41);
  Out(1025, 7);
  EXPECT_EQ(state_->display[3], 261);
  EXPECT_EQ(state_->display[20], 3);
  EXPECT_EQ(state_->mode, 0x8041);
  // Shows that the 7 sent after index 40 reached no other register.
  for (int i = 0; i < kPlyxaDisplayRegisters; ++i) {
    if (i != 3 && i != 20) {
      EXPECT_EQ(state_->display[i], 0) << i;
    }
  }
}

TEST_F(PlyxaTest, BankRegisterPicksTheWindowsBand) {
  Make(16);  // 16 banks of 32 rows
  Out(2050, 5);
  WriteWord(0x10, 0x1234);
  EXPECT_EQ(ReadWord(0x10), 0x1234);
  Out(2050, 6);
  EXPECT_EQ(ReadWord(0x10), 0);
  std::vector<uint8_t> frame = board_->Frame();
  ASSERT_EQ(frame.size(), 512u * 512 * 2);
  // Bank 5 starts 5 * 32768 = 163840 bytes into the frame, and the word lies there low byte first.
  EXPECT_EQ(frame[5 * 32768 + 0x10], 0x34);
  EXPECT_EQ(frame[5 * 32768 + 0x11], 0x12);
  // Addresses outside the window, ports outside the map: not the board's.
  uint8_t value;
  EXPECT_FALSE(board_->ReadMemory(kWindow + 32768, value));
  EXPECT_FALSE(board_->ReadMemory(kWindow - 1, value));
  EXPECT_FALSE(board_->ReadPort(kIo + 1024, value));
  EXPECT_FALSE(board_->ReadPort(kIo + 2050, value));
  EXPECT_FALSE(board_->WritePort(kIo + 4, 0));
}

TEST_F(PlyxaTest, TwentyFourBitBoardHasNoFourthByte) {
  Make(24);
  WriteWord(0, 0x2211);
  WriteWord(2, 0x4433);
  // 0x33 is stored as the pixel's third byte; 0x44 has nowhere to go, and its place reads 0xFF.
  EXPECT_EQ(ReadWord(2), 0xFF33);
  std::vector<uint8_t> frame = board_->Frame();
  EXPECT_EQ(frame[0], 0x11);
  EXPECT_EQ(frame[2], 0x33);
  EXPECT_EQ(frame[3], 0xFF);
  EXPECT_EQ(board_->RenderRgb()[0], 0x33);  // red
  EXPECT_EQ(board_->RenderRgb()[2], 0x11);  // blue
}

TEST_F(PlyxaTest, M8LookupTablesPerOutputMapReadBack) {
  Make(8, true);
  // The register number sits in the upper four bits, so register 9 is sent as 0x92.
  auto select = [&](int reg) { Out(1024, uint8_t(reg << 4 | 2)); };
  select(6);
  Out(1026, 3 << 4);  // output map 3
  select(7);
  Out(1026, 254);
  select(9);  // green, successive indices, wrapping at 255
  Out(1026, 10);
  Out(1026, 11);
  Out(1026, 12);
  EXPECT_EQ(state_->lut[3][1][254], 10);
  EXPECT_EQ(state_->lut[3][1][255], 11);
  EXPECT_EQ(state_->lut[3][1][0], 12);
  // The index moved on with each data write, so it is set again before reading entry 255 back.
  select(7);
  Out(1026, 255);
  select(9);
  uint8_t value;
  ASSERT_TRUE(board_->ReadPort(kIo + 2050, value));
  EXPECT_EQ(value, 11);
  select(11);
  EXPECT_FALSE(board_->ReadPort(kIo + 2050, value));
  // Register 12 fills all three tables at once.
  select(7);
  Out(1026, 0x40);
  select(12);
  Out(1026, 0x99);
  EXPECT_EQ(state_->lut[3][0][0x40], 0x99);
  EXPECT_EQ(state_->lut[3][1][0x40], 0x99);
  EXPECT_EQ(state_->lut[3][2][0x40], 0x99);
  EXPECT_EQ(state_->lut[0][0][0x40], 0);
  EXPECT_EQ(state_->m8Registers[12], 0x99);
  // Pixels are shown through the output map's tables.
  state_->frame[0] = 0x40;
  std::vector<uint8_t> rgb = board_->RenderRgb();
  EXPECT_EQ(rgb[0], 0x99);
  EXPECT_EQ(rgb[1], 0x99);
}

TEST_F(PlyxaTest, RenderShowsEachPixelFormat) {
  Make(16);
  // Pixels are 5-5-5, low byte first: 0x001F is full blue and 0x7C00 full red, with 31 widened to
  // 255.
  state_->frame[0] = 0x1F;  // blue 31, green 0, red 0
  state_->frame[2] = 0x00;
  state_->frame[3] = 0x7C;  // red 31
  std::vector<uint8_t> rgb = board_->RenderRgb();
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[2], 255);
  EXPECT_EQ(rgb[3], 255);
  EXPECT_EQ(rgb[5], 0);
  // Without the M8 option an 8-bit pixel is shown as grey, its value repeated in all three
  // channels.
  Make(8);
  state_->frame[1] = 77;
  rgb = board_->RenderRgb();
  EXPECT_EQ(rgb[3], 77);
  EXPECT_EQ(rgb[4], 77);
  EXPECT_EQ(rgb[5], 77);
}

TEST_F(PlyxaTest, DumpCarriesEveryRegister) {
  Make(8, true);
  OutWord(0, 0x5678);
  OutWord(2, 0x1234);
  Out(1027, 56);
  std::string json = board_->DumpJson();
  EXPECT_NE(json.find("\"kind\":\"plyxa\",\"io\":576,\"memory\":53248,\"depth\":8,\"m8\":true"),
            std::string::npos);
  EXPECT_NE(json.find("\"pan\":56"), std::string::npos);
  // 305419896 is 0x12345678: ports 0 and 1 hold the low word, ports 2 and 3 the high one.
  EXPECT_NE(json.find("\"border\":305419896"), std::string::npos);
  for (const char* key : {"\"mode\":", "\"mask\":", "\"bank\":", "\"control\":", "\"sat_hue\":",
                          "\"display\":[", "\"m8_registers\":[", "\"lut\":[{\"map\":0,\"red\":["}) {
    EXPECT_NE(json.find(key), std::string::npos) << key;
  }
  Make(32);
  EXPECT_NE(board_->DumpJson().find("\"lut\":[]"), std::string::npos);
}

TEST_F(PlyxaTest, ResetKeepsThePlaceAndClearsTheRest) {
  Make(32);
  Out(2050, 3);
  WriteWord(0, 0xABCD);
  board_->Reset();
  EXPECT_EQ(state_->bank, 0);
  EXPECT_EQ(ReadWord(0), 0);
  EXPECT_EQ(state_->ioBase, kIo);
  EXPECT_EQ(state_->depth, 32);
  EXPECT_TRUE(PlyxaStateValid(*state_));
}

TEST_F(PlyxaTest, ForeignStatesAreNotValid) {
  Make(16);
  EXPECT_TRUE(PlyxaStateValid(*state_));
  state_->magic ^= 1;
  EXPECT_FALSE(PlyxaStateValid(*state_));
  // Each Make rewrites the state, so the damage done for one case does not carry into the next.
  Make(12);
  EXPECT_FALSE(PlyxaStateValid(*state_));
  Make(16, true);  // the M8 option sits on 8-bit boards only
  EXPECT_FALSE(PlyxaStateValid(*state_));
  Make(8);
  state_->raster = 250;
  EXPECT_FALSE(PlyxaStateValid(*state_));
}

}  // namespace
}  // namespace pc::boards
