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

class OnBoard : public fixtures::BoardTest {
 protected:
  // A fresh board at 0x220 with the indirect interface enabled.
  void Begin(bool trace = false) {
    AddBoard();
    if (trace) TraceTo("trace.txt");
    ResetRecords();
    plyxaPlusInfo.ioBase = 0x220;
    SetOldINAE();
  }
  std::string Trace() {
    pc::ports::Close();
    return ReadText(dir_ / "trace.txt");
  }
};

// The registers of these tests that are word registers: old sync, genlock
// RT and flags, new sync.
bool IsWordRegister(int16_t reg) {
  return reg < 0x14 || reg == 0x20 || reg == 0x23 || (reg >= 0x40 && reg <= 0x53);
}

int ReadRegister(int16_t reg) {
  return IsWordRegister(reg) ? static_cast<uint16_t>(ReadWordIndirectReg(reg))
                             : ReadByteIndirectReg(reg);
}

struct RegisterCase {
  const char* what;
  std::function<void()> act;
  int16_t reg;
  int expected;
};

TEST_F(OnBoard, FieldSettersMergeMaskAndSpill) {
  const RegisterCase cases[] = {
      {"PERM 3", [] { SetPERM(3); }, 0x90, 0x0B},
      {"PERM 4 stores 1", [] { SetPERM(4); }, 0x90, 0x09},
      {"PERM 0x0101 stores 1", [] { SetPERM(0x0101); }, 0x90, 0x09},
      {"PERM -1 stores 1", [] { SetPERM(-1); }, 0x90, 0x09},
      {"BTY 1", [] { SetBTY(1); }, 0x90, 0x0C},
      {"BTY 2 lands on INAE", [] { SetBTY(2); }, 0x90, 0x08},
      {"PGSEL 2 lands on ARBCLK", [] { SetPGSEL(2); }, 0x90, 0x28},
      {"INTREN", [] { SetINTREN(1); }, 0x90, 0x88},
      {"SCAN2 2 lands on INVODD", [] { SetSCAN2(2); }, 0x84, 0x02},
      {"T03 0x1F spills into bit 7", [] { SetT03(0x1F); }, 0x84, 0xF8},
      {"Reg84 keeps the low 4 bits", [] { SetReg84(0xFF); }, 0x84, 0x0F},
      {"MADR 0x1F in bits 1-4",
       [] {
         SetMCS16(1);
         SetMADR(0x1F);
       },
       0xA1, 0x1F},
      {"MAP masked", [] { SetMAP(7); }, 0xA1, 0x60},
      {"816", [] { Set816(3); }, 0xA1, 0x80},
      {"RWS masked", [] { SetRWS(7); }, 0x91, 0x03},
      {"IWS keeps RWS", [] { SetRWS(1), SetIWS(2); }, 0x91, 0x21},
      {"BYCAP", [] { SetBYCAP(0x15); }, 0x92, 0x05},
      {"HidReg of code -1", [] { SetHidReg(-1); }, 0x98, 0x0F},
      {"old sync HAS unmasked", [] { SetOldSyncHAS(300); }, 0x00, 300},
      {"old sync MR 6", [] { SetOldSyncMR(6); }, 0x14, 0x02},
      {"VT in 11 bits", [] { SetNewSyncVT(0x0A0D); }, 0x40, 0x020D},
      {"VS keeps the high byte",
       [] {
         WriteWordIndirectReg(0x42, -1);
         SetNewSyncVS(0x1F3);
       },
       0x42, 0xFF03},
      {"HS keeps the low byte",
       [] {
         WriteWordIndirectReg(0x42, -1);
         SetNewSyncHS(0x7F);
       },
       0x42, 0x3FFF},
      {"VS then HS", [] { SetNewSyncVS(0x1F3), SetNewSyncHS(0x7F); }, 0x42, 0x3F03},
      {"BGHS clears bit 7",
       [] {
         WriteWordIndirectReg(0x4B, -1);
         SetNewSyncBGHS(0xFF);
       },
       0x4B, 0xFF7F},
      {"SDEL keeps the other fields",
       [] {
         SetNewSyncSGC1(0x0300);
         SetNewSyncSDEL(0x1A);
       },
       0x4C, 0x030A},
      {"genlock RT unmasked", [] { SetGenlockRT(0x1FF); }, 0x20, 0x01FF},
      {"genlock VPM and FD", [] { SetGenlockFD(7), SetGenlockVPM(1); }, 0x21, 0x07},
      {"genlock flag VPR", [] { SetGenlockVPR(1); }, 0x23, 0x0100},
      {"CM 5", [] { SetMixerCM(5); }, 0xE8, 0x50},
      {"CM keeps its neighbours",
       [] {
         WriteByteIndirectReg(0xE8, 0xFF);
         SetMixerCM(0);
       },
       0xE8, 0x8F},
      {"ASH 1 sets bit 6", [] { SetMixerASH(1); }, 0xE9, 0x40},
      {"ASH 0 clears bit 6",
       [] {
         WriteByteIndirectReg(0xE9, 0xFF);
         SetMixerASH(0);
       },
       0xE9, 0xBF},
      {"ASH 2 leaves bit 7 alone", [] { SetMixerASH(2); }, 0xE9, 0x00},
      {"BC cut to 4 bits", [] { SetMixerBC(0x1F); }, 0xEF, 0x0F},
      {"BORD0 mixer register unscaled", [] { SetMixerBORD0(0x123); }, 0xE0, 0x23},
      {"DAC load enable", [] { SetMixerDACENABLE(3); }, 0xDE, 0x08},
  };
  for (const RegisterCase& c : cases) {
    Begin();
    c.act();
    EXPECT_EQ(ReadRegister(c.reg), c.expected) << c.what;
    pc::ports::Close();  // a board file removed under the bus stops the program
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
}

TEST_F(OnBoard, GettersReturnTheirFieldOnly) {
  Begin();
  SetOldSyncHAS(300);
  EXPECT_EQ(GetOldSyncHAS(), 300 & 0x1F);
  SetNewSyncSGC1(0x03FF);
  EXPECT_EQ(GetNewSyncSDEL(), 0x0F);
  EXPECT_EQ(GetNewSyncBDEL(), 0x0F);
  EXPECT_EQ(GetNewSyncNRRQ(), 1);
  SetGenlockRT(0x1FF);
  EXPECT_EQ(GetGenlockRT(), 0x7F);
  SetMixerCONT(0x3F);
  EXPECT_EQ(GetMixerCONT(), 0x1F);
  EXPECT_EQ(GetCont(), 0x1F);  // the direct field reads the mixer register
  SetPERM(2);
  EXPECT_EQ(GetPERM(), 2);
  EXPECT_EQ(GetINAE(), 1);
}

TEST_F(OnBoard, DirectPortSetters) {
  Begin();
  SetBORD0(17);
  SetBORD1(1);
  SetOldVSTRT(0x1234);
  SetMixerSAT(5);  // the hue/saturation port merges with its mixer register
  SetHUE(3);
  SetMOD(1);
  EXPECT_EQ(GetMOD(), 1);
  SetMOD(0);
  SetGRAB(1);
  EXPECT_EQ(GetGRAB(), 1);
  SetMS(1);
  EXPECT_EQ(GetMS(), 1);
  SetGRAB(0);
  EXPECT_EQ(GetGRAB(), 0);
  EXPECT_EQ(GetMS(), 1);
  SetMS(0);
  EXPECT_EQ(GetMS(), 0);
  auto direct = JsonArray(Dump(), "direct");
  ASSERT_EQ(direct.size(), 16u);
  EXPECT_EQ(direct[0], 255);
  EXPECT_EQ(direct[1], 15);
  EXPECT_EQ(direct[6], 0xA3);
  EXPECT_EQ(direct[7], 0x34);
}

TEST_F(OnBoard, InitDirectRegistersZeroesTheSixteenPortsInOrder) {
  Begin(/*trace=*/true);
  SetMOD(1);
  SetBORD2(3);
  InitDirectRegisters();
  EXPECT_EQ(GetMOD(), 0);
  std::string trace = Trace();
  std::string writes = trace.substr(trace.find("out 0x0220"));
  std::string expected;
  for (const char* port : {"0220", "0620", "0A20", "0E20", "0221", "0621", "0A21", "0E21", "0222",
                           "0622", "0A22", "0E22", "0223", "0623", "0A23", "0E23"}) {
    expected += std::string("out 0x") + port + " b 0x00\n";
  }
  EXPECT_EQ(writes.substr(0, expected.size()), expected);
  auto direct = JsonArray(Dump(), "direct");
  for (const auto& value : direct) EXPECT_EQ(value, 0);
}

TEST_F(OnBoard, WordAccessOrder) {
  Begin(/*trace=*/true);
  WriteWordIndirectReg(0x80, 0x1234);
  EXPECT_EQ(ReadWordIndirectReg(0x80), 0x1234);
  std::string trace = Trace();
  std::string tail = trace.substr(trace.rfind("out 0x0621 b 0x80\nout 0x0E22"));
  EXPECT_EQ(tail.substr(0, 54), "out 0x0621 b 0x80\nout 0x0E22 b 0x34\nout 0x0E23 b 0x12\n");
  std::regex readBack(R"(out 0x0621 b 0x80\nin 0x0E23 b 0x12\nin 0x0E22 b 0x34\n$)");
  EXPECT_TRUE(std::regex_search(trace, readBack)) << trace.substr(trace.size() - 120);
}

// The two-wire bus as register 0x91 shows it: each message from a start to
// a stop, as groups of nine clocked bits (a byte and its acknowledge bit).
std::vector<std::vector<int>> BusMessages(const std::string& trace) {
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
    if (clock && newClock && data && !newData) {
      inMessage = true;
      bits.clear();
    } else if (clock && newClock && !data && newData && inMessage) {
      std::vector<int> groups;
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
    initEEPROM.eepromDac1[i] = static_cast<int16_t>(0x20 + i);
    initEEPROM.eepromDac2[i] = static_cast<int16_t>(0x30 + i);
  }
  initEEPROM.eepromDac1[3] = 0x25;
  const int16_t pll[4] = {0x41, 0x23, 0x05, 0x67};
  std::copy(pll, pll + 4, initEEPROM.eepromPLL);
  initBrookTree.btCMDREG = 0x4D;
  plyxaVGAMode[0] = 2;
  SetAnalogDAC();
  SetBrookTreeRegister();
  SetVGAOrPlyxaMode();
  SetDac5Data();
  auto messages = BusMessages(Trace());
  ASSERT_GE(messages.size(), 19u);
  // Address, instruction and value, each acknowledged with the data line low.
  EXPECT_EQ(messages[3], (std::vector<int>{0x48 << 1, 0xF3 << 1, 0x25 << 1}));
  EXPECT_EQ(messages[15], (std::vector<int>{0x4C << 1, 0xF7 << 1, 0x37 << 1}));
  EXPECT_EQ(messages.back(), (std::vector<int>{0x4C << 1, 0xF5 << 1, 0}));
  std::string dump = Dump();
  EXPECT_EQ(JsonArray(dump, "72"),
            (std::vector<std::optional<int>>{0x20, 0x21, 0x22, 0x25, 0x24, 0x25, 0x26, 0x27}));
  EXPECT_EQ(JsonArray(dump, "76"),
            (std::vector<std::optional<int>>{0x30, 0x31, 0x32, 0x33, 0x34, 0, 63, 0}));
  EXPECT_EQ(JsonArray(dump, "pll"), (std::vector<std::optional<int>>{0x0123, 0x0567}));
  EXPECT_EQ(Indirect(dump, 0xDE), 0x4D);
}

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
    int code;  // indirRegPE afterwards; 99: left as it was
  };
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
    ResetRecords();
    plyxaPlusInfo.ioBase = 0x220;
    indirRegPE = 99;
    SetOldINAE();
    EXPECT_EQ(GetInitParamFromEEPROM(), c.status) << c.what;
    EXPECT_EQ(indirRegPE, c.code) << c.what;
    EXPECT_EQ(initEEPROM.eepromDac1[3], 0x25) << c.what;
    EXPECT_EQ(initEEPROM.eepromPLL[3], 0x67) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(initEEPROM.eepromDateMan)), "03/14/95");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(initEEPROM.eepromInitials), 3), "KRV");
  }
}

TEST_F(OnBoard, NoBoardReadsAsAnAbsentSignature) {
  AddBoard();
  ResetRecords();
  plyxaPlusInfo.ioBase = 0x300;  // nothing decodes these ports: the data line stays high
  indirRegPE = 99;
  SetOldINAE();
  EXPECT_EQ(GetInitParamFromEEPROM(), -1);
  EXPECT_EQ(indirRegPE, 99);
  EXPECT_EQ(initEEPROM.eepromHeader[0], 0xFF);
  EXPECT_EQ(initEEPROM.eepromPE[1], 0xFF);
}

TEST(DecodePE, CodesByExactWord) {
  const std::pair<uint16_t, int16_t> cases[] = {
      {0x000A, 0},  {0x000F, 1},  {0x00AA, 2},  {0x00FF, 3},  {0x0AAA, 6},
      {0x0FFF, 7},  {0x40AA, 10}, {0xC0FF, 11}, {0xAAAA, 14}, {0xFFFF, 15},
      {0x0000, -1}, {0x00AB, -1}, {0x4AAA, -1}, {0xFFFE, -1}};
  for (const auto& [word, code] : cases) {
    DecodePE(word);
    EXPECT_EQ(indirRegPE, code) << word;
  }
}

}  // namespace
}  // namespace korv::veldorin
