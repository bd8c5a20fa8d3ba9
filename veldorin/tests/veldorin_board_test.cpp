// The register access layer, sync, genlock and mixer accessors, the DAC bus
// and the EEPROM reader, in process against a simulated PLYXA+.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "veldorin/dacs.h"
#include "veldorin/eeprom.h"
#include "veldorin/genlock_mixer.h"
#include "veldorin/records.h"
#include "veldorin/registers.h"
#include "veldorin/sync.h"
#include "veldorin/tests/board_fixture.h"

namespace korv::veldorin {
namespace {

using fixtures::JsonArray;
using fixtures::ReadText;

// Sets fields through a Registers object and checks what reaches a simulated board, by reading
// registers back, by a dump of the board or by the trace of its port accesses. Begin, or the same
// steps by hand, has to come before the accesses of a test, since it adds the board and enables
// the indirect interface; a trace must be asked for there as well. Trace closes the ports before
// it reads the file. The bus to the DACs is seen only through register 0x91, so BusMessages
// rebuilds its traffic from the writes to that register.
class OnBoard : public fixtures::BoardTest {
 protected:
  // A fresh board at 0x220 with the indirect interface enabled.
  void Begin(bool trace = false) {
    AddBoard();
    if (trace) TraceTo("trace.txt");
    run = {};
    board.SetOldINAE();
  }
  std::string Trace() {
    pc::ports::Close();
    return ReadText(dir_ / "trace.txt");
  }

  Records run{};
  Registers board{0x220};
};

// The registers of these tests that are word registers: old sync, genlock
// RT and flags, new sync.
bool IsWordRegister(int16_t reg) {
  // A register missing from these ranges is read as a byte. 0x80 is one: WordAccessOrder uses it
  // as a word but calls the word functions itself, so a table case on 0x80 would need it added
  // here.
  return reg < 0x14 || reg == 0x20 || reg == 0x23 || (reg >= 0x40 && reg <= 0x53);
}

int ReadRegister(Registers& board, int16_t reg) {
  // The cast keeps words with bit 15 set positive: 0xFF03 held in 16 signed bits would otherwise
  // compare as -253.
  return IsWordRegister(reg) ? static_cast<uint16_t>(board.ReadWordIndirectReg(reg))
                             : board.ReadByteIndirectReg(reg);
}

// `expected` is the whole register after `act`, not just the field, so it also holds the bits that
// Begin or an earlier setter left there.
struct RegisterCase {
  const char* what;
  std::function<void(Registers&)> act;
  int16_t reg;
  int expected;
};

TEST_F(OnBoard, FieldSettersMergeMaskAndSpill) {
  // INAE, set by Begin, is bit 3 of register 0x90 and so adds 8 to its cases: PERM 3 gives 0x08 +
  // 0x03 = 0x0B. BTY starts at bit 2, so the unmasked value 2 falls on bit 3, which is already
  // set, and the register stays 0x08.
  const RegisterCase cases[] = {
      {"PERM 3", [](Registers& b) { b.Set(kPERM, PermOrOne(3)); }, 0x90, 0x0B},
      {"PERM 4 stores 1", [](Registers& b) { b.Set(kPERM, PermOrOne(4)); }, 0x90, 0x09},
      {"PERM 0x0101 stores 1", [](Registers& b) { b.Set(kPERM, PermOrOne(0x0101)); }, 0x90, 0x09},
      {"PERM -1 stores 1", [](Registers& b) { b.Set(kPERM, PermOrOne(-1)); }, 0x90, 0x09},
      {"BTY 1", [](Registers& b) { b.Set(kBTY, 1); }, 0x90, 0x0C},
      {"BTY 2 lands on INAE", [](Registers& b) { b.Set(kBTY, 2); }, 0x90, 0x08},
      {"PGSEL 2 lands on ARBCLK", [](Registers& b) { b.Set(kPGSEL, 2); }, 0x90, 0x28},
      {"INTREN", [](Registers& b) { b.Set(kINTREN, 1); }, 0x90, 0x88},
      {"SCAN2 2 lands on INVODD", [](Registers& b) { b.Set(kSCAN2, 2); }, 0x84, 0x02},
      {"T03 0x1F spills into bit 7", [](Registers& b) { b.Set(kT03, 0x1F); }, 0x84, 0xF8},
      {"Reg84 keeps the low 4 bits", [](Registers& b) { b.Set(kReg84, 0xFF); }, 0x84, 0x0F},
      {"MADR 0x1F in bits 1-4",
       [](Registers& b) {
         // MCS16 is bit 0. MADR 0x1F shifted by one is 0x3E and is cut to 0x1E, so with bit 0 kept
         // the register reads 0x1F; a spill would show in bit 5.
         b.Set(kMCS16, 1);
         b.Set(kMADR, 0x1F);
       },
       0xA1, 0x1F},
      {"MAP masked", [](Registers& b) { b.Set(kMAP, 7); }, 0xA1, 0x60},
      {"816", [](Registers& b) { b.Set(k816, 3); }, 0xA1, 0x80},
      {"RWS masked", [](Registers& b) { b.Set(kRWS, 7); }, 0x91, 0x03},
      {"IWS keeps RWS", [](Registers& b) { b.Set(kRWS, 1), b.Set(kIWS, 2); }, 0x91, 0x21},
      {"BYCAP", [](Registers& b) { b.Set(kBYCAP, 0x15); }, 0x92, 0x05},
      {"HidReg of code -1", [](Registers& b) { b.Set(kHidReg, -1); }, 0x98, 0x0F},
      {"old sync HAS unmasked", [](Registers& b) { b.Set(kOldSyncHAS, 300); }, 0x00, 300},
      {"old sync MR 6", [](Registers& b) { b.Set(kOldSyncMR, 6); }, 0x14, 0x02},
      {"VT in 11 bits", [](Registers& b) { b.Set(kNewSyncVT, 0x0A0D); }, 0x40, 0x020D},
      {"VS keeps the high byte",
       [](Registers& b) {
         // Starting from all ones shows which bits the setter clears. VS 0x1F3 leaves 0x03 in the
         // low byte, so bits 4 to 7 are cleared, while the high byte stays 0xFF.
         b.WriteWordIndirectReg(0x42, -1);
         b.Set(kNewSyncVS, 0x1F3);
       },
       0x42, 0xFF03},
      {"HS keeps the low byte",
       [](Registers& b) {
         b.WriteWordIndirectReg(0x42, -1);
         b.Set(kNewSyncHS, 0x7F);
       },
       0x42, 0x3FFF},
      {"VS then HS", [](Registers& b) { b.Set(kNewSyncVS, 0x1F3), b.Set(kNewSyncHS, 0x7F); }, 0x42,
       0x3F03},
      {"BGHS clears bit 7",
       [](Registers& b) {
         b.WriteWordIndirectReg(0x4B, -1);
         b.Set(kNewSyncBGHS, 0xFF);
       },
       0x4B, 0xFF7F},
      {"SDEL keeps the other fields",
       [](Registers& b) {
         b.Set(kNewSyncSGC1, 0x0300);
         b.Set(kNewSyncSDEL, 0x1A);
       },
       0x4C, 0x030A},
      {"genlock RT unmasked", [](Registers& b) { b.Set(kGenlockRT, 0x1FF); }, 0x20, 0x01FF},
      {"genlock VPM and FD", [](Registers& b) { b.Set(kGenlockFD, 7), b.Set(kGenlockVPM, 1); },
       0x21, 0x07},
      {"genlock flag VPR", [](Registers& b) { b.Set(kGenlockVPR, 1); }, 0x23, 0x0100},
      {"CM 5", [](Registers& b) { b.Set(kMixerCM, 5); }, 0xE8, 0x50},
      {"CM keeps its neighbours",
       [](Registers& b) {
         b.WriteByteIndirectReg(0xE8, 0xFF);
         b.Set(kMixerCM, 0);
       },
       0xE8, 0x8F},
      {"ASH 1 sets bit 6", [](Registers& b) { b.Set(kMixerASH, 1); }, 0xE9, 0x40},
      {"ASH 0 clears bit 6",
       [](Registers& b) {
         b.WriteByteIndirectReg(0xE9, 0xFF);
         b.Set(kMixerASH, 0);
       },
       0xE9, 0xBF},
      {"ASH 2 leaves bit 7 alone", [](Registers& b) { b.Set(kMixerASH, 2); }, 0xE9, 0x00},
      {"BC cut to 4 bits", [](Registers& b) { b.Set(kMixerBC, 0x1F); }, 0xEF, 0x0F},
      {"BORD0 mixer register unscaled", [](Registers& b) { b.Set(kMixerBORD0, 0x123); }, 0xE0,
       0x23},
      {"DAC load enable", [](Registers& b) { b.Set(kMixerDACENABLE, 3); }, 0xDE, 0x08},
  };
  // Each case needs a new board because whole registers are compared. The Registers object itself
  // is the same one throughout.
  for (const RegisterCase& c : cases) {
    Begin();
    c.act(board);
    EXPECT_EQ(ReadRegister(board, c.reg), c.expected) << c.what;
    pc::ports::Close();  // a board file removed under the bus stops the program
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
}

TEST_F(OnBoard, GettersReturnTheirFieldOnly) {
  Begin();
  board.Set(kOldSyncHAS, 300);
  // The setter stores 300 (0x12C) whole, but the getter returns the low five bits, 0x0C. A value
  // written therefore need not come back through Get.
  EXPECT_EQ(board.Get(kOldSyncHAS), 300 & 0x1F);
  board.Set(kNewSyncSGC1, 0x03FF);
  EXPECT_EQ(board.Get(kNewSyncSDEL), 0x01);  // bit 0 only
  EXPECT_EQ(board.Get(kNewSyncBDEL), 0x10);  // bit 4 only, in its place
  EXPECT_EQ(board.Get(kNewSyncNRRQ), 1);
  board.Set(kNewSyncSGC1, 0x03EE);  // the rest of both fields set, bits 0 and 4 clear
  EXPECT_EQ(board.Get(kNewSyncSDEL), 0);
  EXPECT_EQ(board.Get(kNewSyncBDEL), 0);
  board.Set(kGenlockRT, 0x1FF);
  EXPECT_EQ(board.Get(kGenlockRT), 0x7F);
  board.Set(kMixerCONT, 0x3F);
  EXPECT_EQ(board.Get(kMixerCONT), 0x1F);
  EXPECT_EQ(board.Get(kCONT), 0x1F);  // the direct field reads the mixer register
  board.Set(kPERM, PermOrOne(2));
  EXPECT_EQ(board.Get(kPERM), 2);
  EXPECT_EQ(board.Get(kINAE), 1);
}

TEST_F(OnBoard, DirectPortSetters) {
  Begin();
  // The direct border setters scale by 15: 17 becomes 255 and 1 becomes 15 in the dump below.
  // kMixerBORD0 stores its value unscaled.
  board.Set(kBORD0, 17);
  board.Set(kBORD1, 1);
  board.Set(kOldVSTRT, 0x1234);
  board.Set(kMixerSAT, 5);  // the hue/saturation port merges with its mixer register
  board.Set(kHUE, 3);
  board.Set(kMOD, 1);
  EXPECT_EQ(board.Get(kMOD), 1);
  board.Set(kMOD, 0);
  // GRAB and MS are switched in overlapping order, so a setter of one that also cleared the other
  // would be noticed.
  board.Set(kGRAB, 1);
  EXPECT_EQ(board.Get(kGRAB), 1);
  board.Set(kMS, 1);
  EXPECT_EQ(board.Get(kMS), 1);
  board.Set(kGRAB, 0);
  EXPECT_EQ(board.Get(kGRAB), 0);
  EXPECT_EQ(board.Get(kMS), 1);
  board.Set(kMS, 0);
  EXPECT_EQ(board.Get(kMS), 0);
  auto direct = JsonArray(Dump(), "direct");
  ASSERT_EQ(direct.size(), 16u);
  EXPECT_EQ(direct[0], 255);
  EXPECT_EQ(direct[1], 15);
  // Saturation 5 in the top three bits is 0xA0, and hue 3 below it makes 0xA3. The hue written
  // through the port must keep the saturation written through the mixer register.
  EXPECT_EQ(direct[6], 0xA3);
  EXPECT_EQ(direct[7], 0x34);
}

TEST_F(OnBoard, InitDirectRegistersZeroesTheSixteenPortsInOrder) {
  Begin(/*trace=*/true);
  board.Set(kMOD, 1);
  board.Set(kBORD2, 3);
  board.InitDirectRegisters();
  EXPECT_EQ(board.Get(kMOD), 0);
  std::string trace = Trace();
  // The comparison starts at the first write to 0x0220, so the set-up above must not write that
  // port; setting BORD0 there would move the start.
  std::string writes = trace.substr(trace.find("out 0x0220"));
  std::string expected;
  for (const char* port : {"0220", "0620", "0A20", "0E20", "0221", "0621", "0A21", "0E21", "0222",
                           "0622", "0A22", "0E22", "0223", "0623", "0A23", "0E23"}) {
    expected += std::string("out 0x") + port + " b 0x00\n";
  }
  // Only the beginning is compared, because the Get above adds its own accesses after the sixteen
  // writes.
  EXPECT_EQ(writes.substr(0, expected.size()), expected);
  auto direct = JsonArray(Dump(), "direct");
  for (const auto& value : direct) EXPECT_EQ(value, 0);
}

TEST_F(OnBoard, WordAccessOrder) {
  Begin(/*trace=*/true);
  board.WriteWordIndirectReg(0x80, 0x1234);
  EXPECT_EQ(board.ReadWordIndirectReg(0x80), 0x1234);
  std::string trace = Trace();
  // Finds the last selection of index 0x80 that is followed by a data write, which skips the one
  // made for the read. The 54 characters are three trace lines of 18: index, low byte, high byte.
  std::string tail = trace.substr(trace.rfind("out 0x0621 b 0x80\nout 0x0E22"));
  EXPECT_EQ(tail.substr(0, 54), "out 0x0621 b 0x80\nout 0x0E22 b 0x34\nout 0x0E23 b 0x12\n");
  // The read goes the other way round, high byte before low byte, and the closing $ demands that
  // no access follows it.
  std::regex readBack(R"(out 0x0621 b 0x80\nin 0x0E23 b 0x12\nin 0x0E22 b 0x34\n$)");
  EXPECT_TRUE(std::regex_search(trace, readBack)) << trace.substr(trace.size() - 120);
}

// The two-wire bus as register 0x91 shows it: each message from a start to
// a stop, as groups of nine clocked bits (a byte and its acknowledge bit).
std::vector<std::vector<int>> BusMessages(const std::string& trace) {
  // Bit 6 of register 0x91 is the clock and bit 7 the data line. Since only writes are followed,
  // the ninth bit of a group is the level the program put on the line, not an answer from the
  // board.
  std::vector<std::vector<int>> messages;
  std::istringstream lines(trace);
  std::string direction, port, width, value;
  int index = -1;
  bool clock = true, data = true, inMessage = false;
  std::vector<int> bits;
  while (lines >> direction >> port >> width >> value) {
    int v = std::stoi(value, nullptr, 16);
    if (direction == "out" && port == "0x0621") index = v;
    if (direction != "out" || port != "0x0E22" || index != 0x91) continue;
    bool newClock = v & 0x40, newData = v & 0x80;
    // Data falling while the clock stays high is a start. A second start before a stop drops the
    // bits gathered so far.
    if (clock && newClock && data && !newData) {
      inMessage = true;
      bits.clear();
    } else if (clock && newClock && !data && newData && inMessage) {
      std::vector<int> groups;
      // The clock has to rise with data low before a stop can be made, which adds one stray bit to
      // the message. Three bytes thus give 28 bits, and the loop drops the incomplete group at the
      // end.
      for (size_t i = 0; i + 9 <= bits.size(); i += 9) {
        int byte = 0;
        for (int b = 0; b < 8; ++b) byte = byte << 1 | bits[i + b];
        groups.push_back(byte << 1 | bits[i + 8]);
      }
      messages.push_back(groups);
      inMessage = false;
    } else if (!clock && newClock && inMessage) {
      bits.push_back(newData);
    }
    clock = newClock;
    data = newData;
  }
  return messages;
}

TEST_F(OnBoard, AnalogDacsAndPllFromTheEeprom) {
  Begin(/*trace=*/true);
  for (int i = 0; i < 8; ++i) {
    run.eeprom.dac1[i] = static_cast<int16_t>(0x20 + i);
    run.eeprom.dac2[i] = static_cast<int16_t>(0x30 + i);
  }
  run.eeprom.dac1[3] = 0x25;
  // Two words, high byte first. The dump shows 0x41 0x23 as 0x0123, without bit 6 of the first
  // byte, and 0x05 0x67 as 0x0567.
  const int16_t pll[4] = {0x41, 0x23, 0x05, 0x67};
  std::copy(pll, pll + 4, run.eeprom.pll);
  run.ramdac.btCMDREG = 0x4D;
  run.vgaMode[0] = 2;
  // SetAnalogDAC writes all eight channels of both DACs, so the two switch functions must come
  // later: they replace the values of channels 5 to 7 of DAC 0x4C.
  SetAnalogDAC(board, run.eeprom);
  SetBrookTreeRegister(board, run.ramdac);
  SetVGAOrPlyxaMode(board, run);
  SetDac5Data(board, run);
  auto messages = BusMessages(Trace());
  // Sixteen calibration values come first, DAC 0x48 in messages 0 to 7 and DAC 0x4C in 8 to 15,
  // and then at least three switch messages.
  ASSERT_GE(messages.size(), 19u);
  // Address, instruction and value, each acknowledged with the data line low.
  EXPECT_EQ(messages[3], (std::vector<int>{0x48 << 1, 0xF3 << 1, 0x25 << 1}));
  EXPECT_EQ(messages[15], (std::vector<int>{0x4C << 1, 0xF7 << 1, 0x37 << 1}));
  EXPECT_EQ(messages.back(), (std::vector<int>{0x4C << 1, 0xF5 << 1, 0}));
  std::string dump = Dump();
  // The dump names the DACs by decimal address: 72 is 0x48 and 76 is 0x4C.
  EXPECT_EQ(JsonArray(dump, "72"),
            (std::vector<std::optional<int>>{0x20, 0x21, 0x22, 0x25, 0x24, 0x25, 0x26, 0x27}));
  EXPECT_EQ(JsonArray(dump, "76"),
            (std::vector<std::optional<int>>{0x30, 0x31, 0x32, 0x33, 0x34, 0, 63, 0}));
  EXPECT_EQ(JsonArray(dump, "pll"), (std::vector<std::optional<int>>{0x0123, 0x0567}));
  EXPECT_EQ(Indirect(dump, 0xDE), 0x4D);
}

// Builds an EEPROM image in which everything not set stays 0xFF. The header must end before 0x23,
// or the bytes set after it would overwrite its tail. The memory word is stored low byte first, so
// 0xAA, 0x40 stands for 0x40AA.
std::vector<uint8_t> Image(const std::string& header, uint8_t low = 0xFF, uint8_t high = 0xFF) {
  std::vector<uint8_t> image(256, 0xFF);
  std::copy(header.begin(), header.end(), image.begin());
  image[0x23] = 0x25;
  const uint8_t pll[4] = {0x41, 0x23, 0x05, 0x67};
  std::copy(pll, pll + 4, image.begin() + 0x30);
  std::copy_n("KRV", 3, image.begin() + 0x6B);
  std::copy_n("03/14/95", 8, image.begin() + 0x5A);
  image[0x54] = low;
  image[0x55] = high;
  return image;
}

TEST_F(OnBoard, EepromSignatureAndMemoryCode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int status;
    int code;  // run.memoryCode afterwards; 99: left as it was
  };
  // The signature matches in either case and may be followed by more text, but each of its 17
  // characters counts. The embedded zero needs the explicit length, or the string would end at
  // HALVE. An unknown memory word is no failure: it gives status 0 and code -1.
  const std::string signature = "HALVERTONE PLYXA+";
  const Case cases[] = {
      {"factory header", Image(signature + " rev 2"), 0, 15},
      {"lower-case signature", Image("halvertone plyxa+"), 0, 15},
      {"word 0x00FF", Image(signature, 0xFF, 0x00), 0, 3},
      {"word 0x40AA", Image(signature, 0xAA, 0x40), 0, 10},
      {"word 0x0000", Image(signature, 0x00, 0x00), 0, -1},
      {"byte 5 zero", Image(std::string("HALVE\0TONE PLYXA+", 17)), -1, 99},
      {"short signature", Image("HALVERTONE PLYXA"), -1, 99},
      {"erased header", Image(""), -1, 99},
  };
  for (const Case& c : cases) {
    pc::ports::Close();  // a board file removed under the bus stops the program
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    AddBoardWithEeprom(c.image);
    run = {};
    run.memoryCode = 99;
    board.SetOldINAE();
    EXPECT_EQ(GetInitParamFromEEPROM(board, run).HasValue() ? 0 : -1, c.status) << c.what;
    EXPECT_EQ(run.memoryCode, c.code) << c.what;
    // These hold for the failing cases too, so the contents are read in full even when the
    // signature does not match.
    EXPECT_EQ(run.eeprom.dac1[3], 0x25) << c.what;
    EXPECT_EQ(run.eeprom.pll[3], 0x67) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(run.eeprom.dateMan)), "03/14/95");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(run.eeprom.initials), 3), "KRV");
  }
}

TEST_F(OnBoard, NoBoardReadsAsAnAbsentSignature) {
  AddBoard();
  Registers elsewhere(0x300);  // nothing decodes these ports: the data line stays high
  run.memoryCode = 99;
  elsewhere.SetOldINAE();
  EXPECT_EQ(GetInitParamFromEEPROM(elsewhere, run).HasValue() ? 0 : -1, -1);
  EXPECT_EQ(run.memoryCode, 99);
  EXPECT_EQ(run.eeprom.header[0], 0xFF);
  // The memory word reads 0xFFFF here, which DecodePE would take for code 15. The missing
  // signature is what keeps an empty address from passing for a board.
  EXPECT_EQ(run.eeprom.pe[1], 0xFF);
}

TEST(DecodePE, CodesByExactWord) {
  // The last four words show that nothing is rounded to a near match: 0x00AB differs from 0x00AA
  // in one bit and still gives -1.
  const std::pair<uint16_t, int16_t> cases[] = {
      {0x000A, 0},  {0x000F, 1},  {0x00AA, 2},  {0x00FF, 3},  {0x0AAA, 6},
      {0x0FFF, 7},  {0x40AA, 10}, {0xC0FF, 11}, {0xAAAA, 14}, {0xFFFF, 15},
      {0x0000, -1}, {0x00AB, -1}, {0x4AAA, -1}, {0xFFFE, -1}};
  for (const auto& [word, code] : cases) {
    EXPECT_EQ(DecodePE(word), code) << word;
  }
}

}  // namespace
}  // namespace korv::veldorin
