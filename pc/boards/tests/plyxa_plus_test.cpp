#include "pc/boards/plyxa_plus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pc/boards/eeprom.h"
#include "pc/boards/tests/json.h"
#include "pc/boards/tests/plyxa_plus_driver.h"

namespace pc::boards {
namespace {

using testing::Json;
using testing::PlyxaPlusDriver;

constexpr uint16_t kIo = 0x220;

class PlyxaPlusTest : public ::testing::Test {
 protected:
  void SetUp() override { Make({}); }
  void Make(const std::vector<uint8_t>& eeprom) {
    InitPlyxaPlusState(*state_, kIo, 0xA000, eeprom);
    board_ = std::make_unique<PlyxaPlusBoard>(*state_);
    driver_ = std::make_unique<PlyxaPlusDriver>(*board_, kIo);
  }
  Json Dump() {
    bool ok = false;
    Json dump = testing::ParseJson(board_->DumpJson(), ok);
    EXPECT_TRUE(ok) << board_->DumpJson();
    return dump;
  }

  std::unique_ptr<PlyxaPlusState> state_ = std::make_unique<PlyxaPlusState>();
  std::unique_ptr<PlyxaPlusBoard> board_;
  std::unique_ptr<PlyxaPlusDriver> driver_;
};

TEST_F(PlyxaPlusTest, DecodesItsSixteenPortsOnly) {
  for (uint16_t offset : {0x004, 0x3FF, 0x404, 0x7FF, 0x804, 0xC04, 0x1000, 0xFFFF}) {
    uint8_t value = 0;
    EXPECT_FALSE(board_->ReadPort(uint16_t(kIo + offset), value)) << offset;
    EXPECT_FALSE(board_->WritePort(uint16_t(kIo + offset), 1)) << offset;
  }
  for (uint16_t group : {0x000, 0x400, 0x800, 0xC00}) {
    for (uint16_t i = 0; i < 4; ++i) {
      uint8_t value = 0;
      EXPECT_TRUE(board_->ReadPort(uint16_t(kIo + group + i), value));
    }
  }
}

TEST_F(PlyxaPlusTest, ModBitTurnsTheIndexPortIntoData) {
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  EXPECT_EQ(d.ReadByte(0x90), 0x08);
  EXPECT_EQ(d.In(0x402) & kControlMOD, 0);
  // With MOD set, +0x401 writes the selected register and leaves the index.
  d.Select(0x85);
  d.Out(0xC00, d.In(0x402) | kControlMOD);
  d.Out(0x401, 0x5A);
  EXPECT_EQ(d.In(0x402), kControlMOD);
  d.Out(0xC00, 0);
  EXPECT_EQ(d.In(0xC02), 0x5A);  // index still 0x85
  EXPECT_EQ(d.ReadByte(0x85), 0x5A);
}

TEST_F(PlyxaPlusTest, IndirectRegistersByteAndWord) {
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  d.WriteWord(0x80, 0x1234);
  EXPECT_EQ(d.ReadWord(0x80), 0x1234);
  d.WriteByte(0x80, 0x77);  // the low byte alone
  EXPECT_EQ(d.ReadWord(0x80), 0x1277);
  // A byte register has no high byte; a missing register has neither.
  d.WriteWord(0x85, 0xABCD);
  EXPECT_EQ(d.ReadByte(0x85), 0xCD);
  EXPECT_EQ(d.ReadWord(0x85), 0xFFCD);
  d.WriteWord(0x30, 0x1111);
  EXPECT_EQ(d.ReadWord(0x30), 0xFFFF);
  // The data ports are dead until INAE is set, and again once it is cleared.
  d.WriteByte(0x90, 0);
  EXPECT_EQ(d.ReadWord(0x80), 0xFFFF);
  d.WriteWord(0x80, 0);
  d.SetOldINAE();
  EXPECT_EQ(d.ReadWord(0x80), 0x1277);
}

TEST_F(PlyxaPlusTest, DirectPortsReadBackAndMirrorTheMixer) {
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  d.Out(0x800, 0x5A);  // MASK0, read back at +0x003
  d.Out(0x801, 0xA5);
  d.Out(0x802, 0xFF);  // LBNK, bits 0-5 read back at +0x400
  d.Out(0x803, 0x41);
  d.Out(0xC01, 0x3C);
  d.Out(0x000, 0xFF);  // border bytes land in 0xE0-0xE3
  d.Out(0x003, 0x0F);
  d.Out(0x400, 0x81);  // mixer control lands in 0xE4
  d.Out(0x402, 0xE7);  // hue and saturation land in 0xE6
  EXPECT_EQ(d.In(0x003), 0x5A);
  EXPECT_EQ(d.In(0x801), 0xA5);
  EXPECT_EQ(d.In(0x400) & 0x3F, 0x3F);
  EXPECT_EQ(d.In(0x803) & 0x3F, 0x01);
  EXPECT_EQ(d.In(0xC01), 0x3C);
  EXPECT_EQ(d.In(0x403), 0xFF);
  EXPECT_EQ(d.ReadByte(0xE0), 0xFF);
  EXPECT_EQ(d.ReadByte(0xE3), 0x0F);
  EXPECT_EQ(d.ReadByte(0xE4), 0x81);
  EXPECT_EQ(d.ReadByte(0xE6), 0xE7);
  Json direct = Dump()["direct"];
  ASSERT_EQ(direct.items.size(), 16u);
  EXPECT_EQ(direct[0].Int(), 0xFF);
  EXPECT_EQ(direct[8].Int(), 0x5A);
  EXPECT_EQ(direct[13].Int(), 0x3C);
}

TEST_F(PlyxaPlusTest, ClearingTheDirectPortsLeavesModOffAndRegisterZeroCleared) {
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  d.WriteWord(0x00, 0xBEEF);
  d.Out(0xC00, 0xFF);
  d.InitDirectRegisters();
  EXPECT_EQ(d.In(0x402), 0);
  EXPECT_EQ(d.ReadWord(0x00), 0);
}

TEST_F(PlyxaPlusTest, StrobeReadsSelectTheScanMode) {
  EXPECT_TRUE(Dump()["scan"].IsNull());
  EXPECT_EQ(driver_->In(0x802), 0xFF);
  EXPECT_EQ(Dump()["scan"].text, "overscan");
  driver_->In(0x800);
  EXPECT_EQ(Dump()["scan"].text, "underscan");
}

TEST_F(PlyxaPlusTest, SequentialEepromReadGivesTheImageFromAddressZero) {
  std::vector<uint8_t> image(256);
  for (int i = 0; i < 256; ++i) image[i] = uint8_t(i * 7 + 3);
  Make(image);
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  std::vector<uint8_t> expected(image.begin(), image.begin() + 110);
  EXPECT_EQ(d.ReadEeprom(110), expected);
  // The word address sent before the repeated start brings the read back to 0.
  EXPECT_EQ(d.ReadEeprom(3), std::vector<uint8_t>(image.begin(), image.begin() + 3));
  d.Data(1);
  EXPECT_EQ(d.DataLine(), 1);  // the EEPROM has let go of the line
}

TEST_F(PlyxaPlusTest, FactoryEepromCarriesSignatureCalibrationAndMemoryWord) {
  driver_->SetOldINAE();
  std::vector<uint8_t> bytes = driver_->ReadEeprom(110);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "HALVERTONE PLYXA+");
  EXPECT_EQ(bytes[0x23], 0x25);  // DAC 0x48 channel 3
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 0x30, bytes.begin() + 0x34),
            (std::vector<uint8_t>{0x41, 0x23, 0x05, 0x67}));
  EXPECT_EQ(bytes[0x54], 0xFF);
  EXPECT_EQ(bytes[0x55], 0xFF);
  auto blank = FactoryEeprom(0x40AA, false);
  EXPECT_EQ(blank[0], 0xFF);
  EXPECT_EQ(blank[0x54], 0xAA);
  EXPECT_EQ(blank[0x55], 0x40);
}

TEST_F(PlyxaPlusTest, EepromStoresWrittenBytes) {
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  d.Start(), d.SendByte(0xA0), d.HostAck(), d.SendByte(0x70), d.HostAck();
  d.SendByte(0x11), d.HostAck(), d.SendByte(0x22), d.HostAck(), d.Stop();
  EXPECT_EQ(state_->eeprom.memory[0x70], 0x11);
  EXPECT_EQ(state_->eeprom.memory[0x71], 0x22);
  EXPECT_EQ(d.ReadEeprom(110)[0x23], 0x25);  // the rest untouched
}

TEST_F(PlyxaPlusTest, DataLineIsTheAndOfHostAndDevices) {
  std::vector<uint8_t> image(256, 0x00);
  Make(image);
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  d.Start(), d.SendByte(0xA0), d.HostAck(), d.SendByte(0), d.HostAck();
  d.Start(), d.SendByte(0xA1), d.HostAck();
  // The EEPROM now presents a 0 bit: releasing the line does not raise it.
  d.Data(1);
  EXPECT_EQ(d.DataLine(), 0);
  EXPECT_EQ(state_->registers[0x91] & kBusData, kBusData);  // the host's own drive
}

TEST_F(PlyxaPlusTest, DacTakesOneChannelPerWellFormedMessage) {
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  d.DacMessage(0x48, 3, 0x25);
  d.DacMessage(0x4C, 7, 63);
  d.DacMessage(0x4A, 1, 0x11);  // nobody's address
  d.StartDac(), d.SendDacData(0x48), d.SendDacData(0xE2), d.SendDacData(9), d.StopDac();
  d.StartDac(), d.SendDacData(0x4C), d.SendDacData(0xF2), d.StopDac();  // no value
  Json dac = Dump()["dac"];
  for (int channel = 0; channel < 8; ++channel) {
    EXPECT_EQ(dac["72"][channel].IsNull(), channel != 3) << channel;
    EXPECT_EQ(dac["76"][channel].IsNull(), channel != 7) << channel;
  }
  EXPECT_EQ(dac["72"][3].Int(), 0x25);
  EXPECT_EQ(dac["76"][7].Int(), 63);
  d.DacMessage(0x48, 3, 0);
  EXPECT_EQ(Dump()["dac"]["72"][3].Int(), 0);
}

TEST_F(PlyxaPlusTest, PllLatchesFourteenBitsBySelectWhenTheEnableFalls) {
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  EXPECT_TRUE(Dump()["pll"][0].IsNull());
  d.LoadBothPllWords(0x4123 & 0x3FFF, 0x0567);
  Json pll = Dump()["pll"];
  EXPECT_EQ(pll[0].Int(), 0x0123);
  EXPECT_EQ(pll[1].Int(), 0x0567);
  // The command register written afterwards (bit 3 set) and further DAC
  // messages leave the latched words alone.
  d.WriteByte(0xDE, 0x4D);
  d.DacMessage(0x4C, 6, 63);
  pll = Dump()["pll"];
  EXPECT_EQ(pll[0].Int(), 0x0123);
  EXPECT_EQ(pll[1].Int(), 0x0567);
  EXPECT_EQ(d.ReadByte(0xDE), 0x4D);
}

TEST_F(PlyxaPlusTest, ProgramSequenceFromTheFactoryEeprom) {
  // What a board program does: read the EEPROM, then load the DACs and the
  // PLL from what it read.
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  std::vector<uint8_t> eeprom = d.ReadEeprom(110);
  d.InitDirectRegisters();
  for (int channel = 0; channel < 8; ++channel) d.DacMessage(0x48, channel, eeprom[0x20 + channel]);
  for (int channel = 0; channel < 8; ++channel) d.DacMessage(0x4C, channel, eeprom[0x28 + channel]);
  d.LoadBothPllWords(uint16_t((eeprom[0x30] * 256 + eeprom[0x31]) & 0x3FFF),
                     uint16_t((eeprom[0x32] * 256 + eeprom[0x33]) & 0x3FFF));
  Json dump = Dump();
  EXPECT_EQ(dump["dac"]["72"][3].Int(), 0x25);
  EXPECT_EQ(dump["dac"]["76"][0].Int(), eeprom[0x28]);
  EXPECT_EQ(dump["pll"][0].Int(), 0x0123);
  EXPECT_EQ(dump["pll"][1].Int(), 0x0567);
}

TEST_F(PlyxaPlusTest, ResetKeepsTheEepromOnly) {
  PlyxaPlusDriver& d = *driver_;
  d.SetOldINAE();
  d.WriteByte(0xE5, 0x42);
  d.DacMessage(0x48, 0, 1);
  state_->eeprom.memory[0x80] = 0x99;
  board_->Reset();
  Json dump = Dump();
  EXPECT_EQ(dump["indirect"][0xE5].Int(), 0);
  EXPECT_TRUE(dump["dac"]["72"][0].IsNull());
  EXPECT_EQ(state_->eeprom.memory[0x80], 0x99);
}

TEST_F(PlyxaPlusTest, DumpHasEveryField) {
  Json dump = Dump();
  EXPECT_EQ(dump["kind"].text, "plyxa-plus");
  EXPECT_EQ(dump["io"].Int(), kIo);
  EXPECT_EQ(dump["memory"].Int(), 0xA000);
  EXPECT_EQ(dump["indirect"].items.size(), 256u);
  EXPECT_TRUE(dump["indirect"][0x30].IsNull());  // not a register of the board
  EXPECT_EQ(dump["indirect"][0x91].Int(), 0);    // a fresh host drive holds the data line low
  EXPECT_EQ(dump["eeprom"].text.size(), 512u);
  EXPECT_EQ(dump["eeprom"].text.substr(0, 4), "4841");  // "HA"
  EXPECT_EQ(dump["dac"]["72"].items.size(), 8u);
  EXPECT_EQ(dump["pll"].items.size(), 2u);
}

}  // namespace
}  // namespace pc::boards
