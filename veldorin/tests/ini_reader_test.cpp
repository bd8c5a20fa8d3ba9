/*
 * Checks how INI text becomes numbers in a `Records` and how these reach its fields. `ReadIniText`
 * fills the 16-bit slots of `dataBuffer` in line order, and `DistributeIniValues` then hands them
 * out by position, so the two run in that order on a zeroed `Records`. The line tests look at the
 * slots themselves, while the `Distributors` tests run both steps on the complete file of
 * `fixtures::IniFile`, often with single values changed. The last test reads the same text from a
 * real file through a DOS handle.
 */
#include "veldorin/ini_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "veldorin/records.h"
#include "veldorin/tests/ini_fixture.h"

namespace korv::veldorin {
namespace {

// The slots a text fills, up to the sentinel line "end: 999" that follows it.
std::vector<int16_t> SlotsBeforeSentinel(const std::string& text) {
  // The sentinel tells a stored 0 from an untouched slot: "HAS :" gives {0}, a section header
  // gives {}. A tested text must not hold 999 itself.
  Records run{};
  ReadIniText(text + "end: 999\n", run);
  std::vector<int16_t> slots;
  for (int i = 0; i < kDataBufferSlots && run.dataBuffer[i] != 999; ++i) {
    slots.push_back(run.dataBuffer[i]);
  }
  return slots;
}

struct LineCase {
  const char* what;
  std::string text;
  std::vector<int16_t> slots;
};

TEST(IniReader, LineSyntax) {
  // Long lines are read in pieces of 99 characters: "HAS : 1" and 92 blanks make 99, so ": 0x20"
  // counts as a second line with its own value. After the colon a hexadecimal number wins over a
  // decimal one before it. Values wrap to 16 bits: 70000 - 65536 = 4464.
  const LineCase cases[] = {
      {"comment with a colon", "; HAS : 5\n", {}},
      {"comment after blanks is a value", " ; HAS : 5\n", {5}},
      {"section header, blank line", "[MIXER]\n\n", {}},
      {"label and number, no colon", "HAS 5\n", {}},
      {"colon without a number", "HAS :\n", {0}},
      {"colon and text", "HAS : none\n", {0}},
      {"hexadecimal", "HAS : 0x1F\n", {31}},
      {"upper-case prefix", "HAS : 0X1F\n", {31}},
      {"decimal", "HAS : 31\n", {31}},
      {"negative", "HAS :\t-2\n", {-2}},
      {"plus sign", "HAS : +7\n", {7}},
      {"remark with a hexadecimal number", "HAS : 12 ; was 0x20\n", {32}},
      {"only the first colon counts", "A : 1 B : 2\n", {1}},
      {"hexadecimal before the colon is a label", "R0x10 : 5\n", {5}},
      {"prefix without digits", "HAS : 0xZZ 7\n", {0}},
      {"decimal beyond 16 bits", "HAS : 70000\n", {4464}},
      {"hexadecimal beyond 16 bits", "HAS : 0x12345\n", {0x2345}},
      {"carriage returns", "A : 1\r\nB : 0x2\r\n", {1, 2}},
      {"several lines", "A:1\n;B:2\nC:3\nD\nE:\n", {1, 3, 0}},
      {"99 characters of label, then the value", std::string(99, 'x') + ": 5\n", {5}},
      {"the rest of a long line is a line of its own",
       "HAS : 1" + std::string(92, ' ') + ": 0x20\n",
       {1, 32}},
      {"99 characters and the line end", "a:" + std::string(96, ' ') + "6\n", {6}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(SlotsBeforeSentinel(c.text), c.slots) << c.what;
  }
}

TEST(IniReader, LastLineWithoutALineEnd) {
  Records run{};
  ReadIniText("A : 1\nB : 4", run);
  EXPECT_EQ(run.dataBuffer[1], 4);
}

TEST(IniReader, EndOfFileMarkEndsTheText) {
  Records run{};
  // The literal is split after \x1A because the B would otherwise be taken as a further digit of
  // the hexadecimal escape.
  ReadIniText(
      "A : 1\n\x1A"
      "B : 2\n",
      run);
  EXPECT_EQ(run.dataBuffer[0], 1);
  EXPECT_EQ(run.dataBuffer[1], 0);
}

TEST(IniReader, ZeroByteEndsTheLinesText) {
  Records run{};
  // The length 18 is given because the string would otherwise end at its zero byte. The colon of
  // line B lies behind that byte, so the line fills no slot and the 3 of line C lands in slot 1.
  ReadIniText(std::string("A : 1\nB\0: 2\nC : 3\n", 18), run);
  EXPECT_EQ(run.dataBuffer[0], 1);
  EXPECT_EQ(run.dataBuffer[1], 3);
}

TEST(IniReader, StoresAtMost150ValuesAndKeepsTheFirst) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "v : " + std::to_string(i + 1) + "\n";
  Records run{};
  ReadIniText(text, run);
  for (int i = 0; i < kDataBufferSlots; ++i) ASSERT_EQ(run.dataBuffer[i], i + 1) << i;
}

class Distributors : public ::testing::Test {
 protected:
  void Read(const fixtures::IniFile& ini, uint16_t memLoc = 0xA000) {
    // The reset drops the values of the previous case. The segment must be set after it and before
    // the distribution, which derives MADR from it.
    run = {};
    run.board.memLoc = memLoc;
    ReadIniText(ini.Text(), run);
    DistributeIniValues(run);
  }
  Records run{};
};

TEST_F(Distributors, FillEveryRecordInFileOrder) {
  Read(fixtures::IniFile());
  EXPECT_EQ(run.oldSync.activeBorder.o.x, 300);
  EXPECT_EQ(run.oldSync.activeBorder.c.y, 4);
  EXPECT_EQ(run.oldSync.horiPhase, 7);
  EXPECT_EQ(run.genlock.refTotal, 0x1FF);
  EXPECT_EQ(run.genlock.fldDetector, 2);
  EXPECT_EQ(run.genlock.vertPerloadMode, 1);
  EXPECT_EQ(run.newSync.vertTotal, 0x0A0D);
  EXPECT_EQ(run.newSync.syncControl2, 0x00E5);
  EXPECT_EQ(run.mixer.mixerCM0, 1);
  EXPECT_EQ(run.mixer.mixerCM2, 1);
  EXPECT_EQ(run.mixer.mixerRECAPT, 1);
  EXPECT_EQ(run.mixer.mixerBC, 0x1F);
  EXPECT_EQ(run.mixer.mixerVOS, 2);
  EXPECT_EQ(run.mixer.mixerCOMP2, 0x33);
  EXPECT_EQ(run.video.vidOldVSTRT, 0x12);
  EXPECT_EQ(run.video.vidPERM, 3);
  EXPECT_EQ(run.video.vidHIDREG, 0);  // takes no value
  EXPECT_EQ(run.video.vidINVODD, 0);  // comes before vidINVODDL in the file
  EXPECT_EQ(run.video.vidINVODDL, 1);
  EXPECT_EQ(run.video.vidMEM816, 1);
  EXPECT_EQ(run.ramdac.btWRMODE, 1);
  EXPECT_EQ(run.ramdac.btCMDREG, 0x4D);  // 0x4C AND 0xF0, then bits 1, 0, 1, 1
  EXPECT_EQ(run.ramdac.btOVRDMODE, 8);
  EXPECT_EQ(run.vgaMode[0], 2);
  EXPECT_EQ(run.vgaMode[1], 0);
  EXPECT_EQ(run.dac5[0], 1);
  EXPECT_EQ(run.bufferPos, 120);
}

TEST_F(Distributors, CommandRegisterBitsTakeBitZeroOnly) {
  fixtures::IniFile ini;
  ini.Set("CMDREG", "0x3F").Set("CMD0", "2").Set("CMD1", "3").Set("CMD2", "0x10").Set("CMD3", "1");
  Read(ini);
  // 0x3F keeps 0x30 of its own; bit 0 of 2, 3, 0x10 and 1 gives 0, 1, 0, 1 for bits 0 to 3, which
  // adds 0x0A.
  EXPECT_EQ(run.ramdac.btCMDREG, 0x3A);
}

TEST_F(Distributors, A119LineFileLeavesDac5Off) {
  Read(fixtures::IniFile().Truncate(119));
  EXPECT_EQ(run.vgaMode[0], 2);
  EXPECT_EQ(run.dac5[0], 0);
}

TEST_F(Distributors, MemoryConfigFromPerm) {
  // The expected values fit PERM / 256 * 32 with division towards zero: 0x0300 is 768, which gives
  // 3 and then 96. -255 must give 0, where a right shift by 8 would give -1 and so -32.
  const std::pair<const char*, int16_t> cases[] = {
      {"0", 0}, {"2", 0}, {"3", 0}, {"0x0100", 32}, {"0x0300", 96}, {"-256", -32}, {"-255", 0}};
  for (const auto& [perm, memoryConfigValue] : cases) {
    Read(fixtures::IniFile().Set("PERM", perm));
    EXPECT_EQ(run.memoryConfig, memoryConfigValue) << perm;
  }
}

TEST_F(Distributors, MadrFromTheMemorySegmentWhenZero) {
  // The expected value is the segment's distance from 0x8000 in steps of 0x1000, in 16 bits:
  // 0xD000 gives 5, and 0x0000 wraps round to 8.
  const std::pair<uint16_t, int16_t> cases[] = {
      {0x8000, 0}, {0xA000, 2}, {0xD000, 5}, {0xF000, 7}, {0x0000, 8}};
  for (const auto& [memLoc, madr] : cases) {
    Read(fixtures::IniFile(), memLoc);
    EXPECT_EQ(run.video.vidMADR, madr) << memLoc;
  }
  Read(fixtures::IniFile().Set("MADR", "9"), 0xA000);
  EXPECT_EQ(run.video.vidMADR, 9);
}

TEST(IniReaderFile, ReadsThroughTheDosLayer) {
  auto path = std::filesystem::temp_directory_path() / "veldorin_ini_reader_T24.INI";
  // The tail of semicolons is longer than one piece of a line, but each piece starts with a
  // semicolon and counts as a comment, so slot 120 stays 0.
  std::ofstream(path, std::ios::binary) << fixtures::IniFile().Text() << std::string(3000, ';');
  pc::dos::Handle cfg = -1;
  ASSERT_EQ(pc::dos::Open(path.string(), pc::dos::Access::kRead, cfg), pc::dos::kOk);
  Records run{};
  EXPECT_TRUE(ReadFile(cfg, run).HasValue());
  pc::dos::Close(cfg);
  std::filesystem::remove(path);
  EXPECT_EQ(run.dataBuffer[0], 300);
  EXPECT_EQ(run.dataBuffer[119], 1);
  EXPECT_EQ(run.dataBuffer[120], 0);
}

}  // namespace
}  // namespace korv::veldorin
