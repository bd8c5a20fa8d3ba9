// What the screen shows: PNG snapshots at the program's end and on a
// script's "snap", with 16-colour displays through the installed palette
// and display 56 showing video memory bytes 0, 1, 2 as blue, green, red.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/gx/gx.h"
#include "pc/gx/screen.h"
#include "pc/gx/tests/kit_fixture.h"
#include "pc/gx/tests/png_reader.h"
#include "pc/input/input.h"

namespace pc::gx {
namespace {

class Snapshots : public KitTest {
 protected:
  std::string TempPng(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / name).string();
  }
};

TEST_F(Snapshots, SixteenColourDisplayShowsTheInstalledPalette) {
  UseDisplay(kVga640x480x16);
  Palette palette = kStandardPalette;
  palette[3] = {63, 32, 1};
  ASSERT_EQ(SetHardwarePalette(palette), kOk);
  ASSERT_EQ(DrawPixel(0, 0, 3), kOk);
  ASSERT_EQ(DrawPixel(639, 479, 12), kOk);
  std::string path = TempPng("display7.png");
  ASSERT_TRUE(screen::WriteSnapshot(path));
  Png png;
  ASSERT_TRUE(ReadPng(path, png));
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  // 6-bit values to 8 bits: 63 -> 255, 32 -> 130, 21 -> 85, 1 -> 4.
  EXPECT_EQ(png.At(0, 0), (std::array<uint8_t, 3>{255, 130, 4}));
  EXPECT_EQ(png.At(639, 479), (std::array<uint8_t, 3>{255, 85, 85}));
  EXPECT_EQ(png.At(1, 0), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(png.text["display"], "7");
  EXPECT_EQ(png.text["graphics"], "on");
}

TEST_F(Snapshots, TrueColourDisplayShowsBytesAsBlueGreenRed) {
  UseDisplay(kVesa640x480x24);
  ASSERT_EQ(DrawPixel(5, 6, 0x0000FF), kOk);  // byte 0 only
  ASSERT_EQ(DrawPixel(7, 6, 0x123456), kOk);
  ASSERT_EQ(SetGraphicsMode(0), kOk);
  std::string path = TempPng("display56.png");
  ASSERT_TRUE(screen::WriteSnapshot(path));
  Png png;
  ASSERT_TRUE(ReadPng(path, png));
  EXPECT_EQ(png.At(5, 6), (std::array<uint8_t, 3>{0, 0, 255}));
  EXPECT_EQ(png.At(7, 6), (std::array<uint8_t, 3>{0x12, 0x34, 0x56}));
  // In text mode the last picture stays on view; the entry tells the mode.
  EXPECT_EQ(png.text["graphics"], "off");
  EXPECT_EQ(png.text["display"], "56");
  EXPECT_FALSE(screen::WriteSnapshot("/nonexistent-folder/x.png"));
}

TEST_F(Snapshots, WrittenAtTheEndOfTheProgramAndOnAScriptSnap) {
  std::string atEnd = TempPng("end.png"), onSnap = TempPng("snap.png");
  std::filesystem::remove(atEnd);
  std::filesystem::remove(onSnap);
  setenv("PC_SNAPSHOT", atEnd.c_str(), 1);
  // A program that has not wired the screen's hooks gets no snapshot. (No
  // other test of this process wires them.)
  EXPECT_EQ(pc::dos::RunProgram([]() -> int {
              Reset();
              std::vector<uint8_t> work(8192);
              SetWorkBuffer(work.data(), 8192);
              Initialise();
              pc::dos::Terminate(3);
            }),
            3);
  EXPECT_FALSE(std::filesystem::exists(atEnd));

  WireScreenHooks();
  pc::input::Reset();
  std::string error;
  ASSERT_TRUE(pc::input::LoadScript("snap " + onSnap + "\nkey Enter\n", error)) << error;
  int code = pc::dos::RunProgram([]() -> int {
    Reset();
    std::vector<uint8_t> work(8192);
    SetWorkBuffer(work.data(), 8192);
    Initialise();
    SetDisplay(kVga320x200x256);
    SetGraphicsMode(1);
    DrawPixel(1, 1, 4);
    pc::input::ReadKey();  // the script snaps before the key comes
    DrawPixel(2, 1, 4);
    pc::dos::Terminate(3);
  });
  unsetenv("PC_SNAPSHOT");
  pc::input::Reset();
  EXPECT_EQ(code, 3);
  Png snapped, ended;
  ASSERT_TRUE(ReadPng(onSnap, snapped));
  ASSERT_TRUE(ReadPng(atEnd, ended));
  EXPECT_EQ(ended.width, 320);
  EXPECT_EQ(ended.height, 200);
  std::array<uint8_t, 3> red = {170, 0, 0};  // entry 4 of the default palette
  EXPECT_EQ(snapped.At(1, 1), red);
  EXPECT_EQ(snapped.At(2, 1), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(ended.At(2, 1), red);
}

}  // namespace
}  // namespace pc::gx
