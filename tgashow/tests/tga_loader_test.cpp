/*
 * Tests loading TGA images onto a simulated board, from the pixel conversions and the header check
 * up to LoadTga as a whole. The LoadTga tests write a picture to a temporary directory, set up a
 * fresh board with GraphInit, load the file and compare the board's frame with pixels computed
 * separately by BoardPixel. Comparing whole frames also catches pixels written where the image is
 * not. The remaining tests cover placement, clipping, truncated files and result codes.
 */
#include "tgashow/tga_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "tgashow/plyxa_parameters.h"
#include "tgashow/plyxa_registers.h"
#include "tgashow/tests/board_models.h"
#include "tgashow/tests/tga_files.h"

namespace tgashow {
namespace {

using tgashow_test::BoardPixel;
using tgashow_test::Boards;
using tgashow_test::TgaPicture;

// Sizes are in bytes per pixel. Grey 200 becomes 200 >> 3 = 25 in the three 5-bit fields, which is
// 0x6739, stored low byte first. Going from 4 bytes to 2, just the top bit of the fourth byte
// survives, as bit 15: 0x80 gives 0xC0 in the high byte and 0x7F gives 0x40.
TEST(ConvertPixelsTest, EveryPairOfSizes) {
  struct Case {
    int from, to;
    std::vector<uint8_t> in, out;
  };
  // 16-bit 0xFBDE: blue 30, green 30, red 30, bit 15 set.
  const Case cases[] = {
      {1, 2, {200}, {0x39, 0x67}},  // 25 in every field
      {1, 3, {200}, {200, 200, 200}},
      {1, 4, {200}, {200, 200, 200, 0}},
      {2, 1, {0x1F, 0x00}, {(31 + 0 + 0 + 2) / 3 << 3}},
      {2, 3, {0xDE, 0xFB}, {240, 240, 240}},
      {2, 4, {0xDE, 0xFB}, {240, 240, 240, 0}},
      {3, 1, {10, 20, 40}, {(10 + 20 + 40 + 2) / 3}},
      {3, 2, {0xFF, 0x08, 0x80}, {0x3F, 0x40}},  // blue 31, green 1, red 16
      {3, 4, {1, 2, 3}, {1, 2, 3, 0}},
      {4, 1, {255, 255, 254, 9}, {255}},
      {4, 2, {0xFF, 0x08, 0x80, 0x80}, {0x3F, 0xC0}},
      {4, 2, {0xFF, 0x08, 0x80, 0x7F}, {0x3F, 0x40}},
      {4, 3, {1, 2, 3, 4}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // Three pixels, so the in-place order matters.
    std::vector<uint8_t> buffer(3 * 4, 0);
    // The copies are packed at the source size. Widening has to work from the last pixel back, or
    // it would overwrite pixels it has not read yet.
    for (int k = 0; k < 3; ++k) std::copy(c.in.begin(), c.in.end(), buffer.begin() + k * c.from);
    // The result is the converted length in bytes, not pixels.
    EXPECT_EQ(ConvertPixels(buffer.data(), 3, c.from, c.to), 3 * c.to);
    for (int k = 0; k < 3; ++k) {
      std::vector<uint8_t> pixel(buffer.begin() + k * c.to, buffer.begin() + (k + 1) * c.to);
      EXPECT_EQ(pixel, c.out) << c.from << " to " << c.to << " pixel " << k;
    }
  }
}

// The buffer has room for the expanded pixels but starts with one index byte for each pixel. Index
// 255 reaches the last map entry, and the repeated 3 shows that an index may occur more than once.
TEST(ExpandColorMappedTest, IndicesBecomeEntriesInPlace) {
  for (int size : {1, 2, 4}) {
    uint8_t map[256 * 4];
    for (int i = 0; i < 256 * size; ++i) map[i] = uint8_t(i * 7 + 1);
    std::vector<uint8_t> buffer(5 * size);
    const uint8_t indices[5] = {0, 255, 3, 3, 17};
    std::copy(indices, indices + 5, buffer.begin());
    ExpandColorMapped(buffer.data(), map, 5, size);
    for (int k = 0; k < 5; ++k) {
      for (int i = 0; i < size; ++i) EXPECT_EQ(buffer[k * size + i], map[indices[k] * size + i]);
    }
  }
}

TEST(CheckTgaHeaderTest, AcceptedAndRefused) {
  struct Case {
    uint8_t mapType, imageType, depth;
    bool accepted;
  };
  // Mapped types 1 and 9 need a colour map and 8-bit pixels. A true-colour image may carry a map,
  // but map type 2 is refused. Depth 15 is accepted beside 16, while 12, 0 and 64 are not.
  const Case cases[] = {
      {0, 2, 24, true},  {1, 2, 24, true}, {0, 3, 8, true},   {1, 1, 8, true},   {1, 9, 8, true},
      {0, 10, 32, true}, {0, 11, 8, true}, {0, 2, 15, true},  {0, 2, 16, true},  {0, 1, 8, false},
      {1, 1, 16, false}, {0, 9, 8, false}, {2, 2, 24, false}, {0, 4, 24, false}, {0, 0, 24, false},
      {0, 2, 12, false}, {0, 3, 0, false}, {0, 2, 64, false},
  };
  for (const Case& c : cases) {
    korv::tga::Header h;
    h.colourMapType = c.mapType, h.imageType = c.imageType, h.pixelDepth = c.depth;
    EXPECT_EQ(CheckTgaHeader(h), c.accepted)
        << int(c.mapType) << " " << int(c.imageType) << " " << int(c.depth);
  }
}

// Gives a LoadTga test its own directory and driver. A test calls Write for the file and Board for
// the target, then loads, then passes the board to ExpectFrame.
class LoadTgaTest : public testing::Test {
 protected:
  void SetUp() override {
    Boards().Reset();
    unsetenv("PLYXA");
    unsetenv("PLYXASET");
    dir_ = tgashow_test::MakeTempDir();
  }
  void TearDown() override {
    Boards().Reset();
    std::filesystem::remove_all(dir_);
  }
  // A board of the depth, set up by GraphInit.
  pc::boards::PlyxaBoard& Board(int depth, bool m8 = false) {
    // Resetting first makes the new board number 0 with a blank frame, so one test can go through
    // several boards. References to an earlier board must not be used after this.
    Boards().Reset();
    pc::boards::PlyxaBoard& board = Boards().Add(0x220, 0xA000, depth, m8);
    // EXPECT is used because ASSERT would need a function that returns void.
    EXPECT_EQ(driver_.GraphInit(-1), 0);
    return board;
  }
  // The default name means a second Write replaces the first picture.
  std::string Write(const TgaPicture& picture, const std::string& name = "image.tga") {
    tgashow_test::WriteFile(dir_ + "/" + name, tgashow_test::EncodeTga(picture));
    return dir_ + "/" + name;
  }
  // Compares the whole frame with the image placed at x, y: every other
  // pixel must still be blank.
  void ExpectFrame(pc::boards::PlyxaBoard& board, int depth, const TgaPicture& picture, int x,
                   int y, const std::vector<uint8_t>& filePixels, int fileBytes) {
    const int b = board.BytesPerPixel();
    std::vector<uint8_t> expected(size_t(512) * 512 * b, 0);
    // On a 24-bit board the fourth byte of a blank pixel also reads 0xFF.
    if (depth == 24) {
      for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 0xFF;
    }
    for (int fy = 0; fy < picture.height; ++fy) {
      for (int fx = 0; fx < picture.width; ++fx) {
        int column = x + fx, row = y + fy;
        // Positions outside the 512 by 512 frame are left out of the expected picture, which is
        // how clipped images are checked.
        if (column < 0 || column >= 512 || row < 0 || row >= 512) continue;
        std::vector<uint8_t> pixel =
            BoardPixel(&filePixels[size_t(fy * picture.width + fx) * fileBytes], fileBytes, depth);
        std::copy(pixel.begin(), pixel.end(), expected.begin() + (row * 512 + column) * b);
      }
    }
    std::vector<uint8_t> frame = board.Frame();
    // std::mismatch is given no end for the second range, so the sizes must agree before it runs.
    ASSERT_EQ(frame.size(), expected.size());
    auto [got, want] = std::mismatch(frame.begin(), frame.end(), expected.begin());
    if (got != frame.end()) {
      // Turns the byte position into a pixel: with 4 bytes per pixel, byte 2058 is pixel 514,
      // which is column 2 of row 1. Just the first difference is reported.
      size_t pixel = size_t(got - frame.begin()) / b;
      ADD_FAILURE() << "depth " << depth << ": pixel " << pixel % 512 << "," << pixel / 512
                    << " byte " << int(*got) << " instead of " << int(*want);
    }
  }
  std::string dir_;
  BoardDriver driver_;
};

struct Format {
  uint8_t imageType, depth;
};

// Crosses the file formats with the four board depths, so both the straight copies and the
// conversions are loaded through real files.
TEST_F(LoadTgaTest, EveryTrueColourAndGreyTypeOnEveryBoard) {
  const Format formats[] = {{2, 24},  {2, 32},  {2, 16},  {2, 15}, {3, 8},
                            {10, 24}, {10, 32}, {10, 16}, {11, 8}};
  // The fixed seed makes a failing picture come back on the next run.
  std::mt19937 random(7);
  for (const Format& format : formats) {
    const int f = (format.depth + 7) / 8;
    TgaPicture picture;
    picture.imageType = format.imageType;
    picture.pixelDepth = format.depth;
    picture.width = 37;
    picture.height = 70;  // crosses a bank on every board
    picture.pixels = tgashow_test::RandomPixels(random, picture.width * picture.height, f);
    // The file is written once per format and then loaded on four different boards.
    std::string path = Write(picture);
    for (int depth : {8, 16, 24, 32}) {
      pc::boards::PlyxaBoard& board = Board(depth);
      ASSERT_EQ(LoadTga(driver_, path, 5, 3, 0), kTgaOk);
      ExpectFrame(board, depth, picture, 5, 3, picture.pixels, f);
    }
  }
}

// The expected frame is that of a true-colour picture whose pixels are the map entries themselves,
// so lookup and conversion are checked together.
TEST_F(LoadTgaTest, ColourMappedImagesGoThroughTheirMap) {
  std::mt19937 random(11);
  for (uint8_t entryBits : {15, 24, 32}) {
    for (uint8_t imageType : {1, 9}) {
      const int e = (entryBits + 7) / 8;
      TgaPicture picture;
      picture.imageType = imageType;
      picture.colorMapType = 1;
      // Index 16 is the first stored entry, so a loader that ignored the first index would pick
      // the wrong colours.
      picture.colorMapFirst = 16;
      picture.colorMapLength = 16;
      picture.colorMapEntryBits = entryBits;
      picture.colorMap = tgashow_test::RandomPixels(random, 16, e);
      picture.pixelDepth = 8;
      picture.width = 20;
      picture.height = 9;
      picture.id.assign(200, 'i');  // skipped in full
      for (int i = 0; i < picture.width * picture.height; ++i)
        picture.pixels.push_back(uint8_t(16 + i % 16));
      std::string path = Write(picture);
      // What the map entries make of each index, entry by entry.
      std::vector<uint8_t> entries(size_t(picture.width * picture.height) * e);
      for (size_t i = 0; i < picture.pixels.size(); ++i) {
        // Index 18 with 3-byte entries starts at byte (18 - 16) * 3 = 6 of the map.
        std::copy_n(&picture.colorMap[(picture.pixels[i] - 16) * e], e, &entries[i * e]);
      }
      for (int depth : {8, 16, 24, 32}) {
        pc::boards::PlyxaBoard& board = Board(depth);
        ASSERT_EQ(LoadTga(driver_, path, 0, 0, 0), kTgaOk);
        ExpectFrame(board, depth, picture, 0, 0, entries, e);
      }
    }
  }
}

// On this board the frame keeps the raw indices and the colours come from the lookup tables,
// unlike the plain 8-bit board, where the map is applied while loading.
TEST_F(LoadTgaTest, M8BoardTakesIndicesAndLoadsTheMapIntoItsTables) {
  TgaPicture picture;
  picture.imageType = 1;
  picture.colorMapType = 1;
  picture.colorMapFirst = 16;
  picture.colorMapLength = 2;
  picture.colorMapEntryBits = 24;
  picture.colorMap = {1, 2, 3, 4, 5, 6};  // blue, green, red
  picture.pixelDepth = 8;
  picture.width = 2;
  picture.height = 1;
  picture.pixels = {17, 16};
  std::string path = Write(picture);
  pc::boards::PlyxaBoard& board = Board(8, true);
  ASSERT_EQ(LoadTga(driver_, path, 0, 0, 0), kTgaOk);
  pc::boards::PlyxaState& state = Boards().State(0);
  EXPECT_EQ(state.frame[0], 17);
  EXPECT_EQ(state.frame[1], 16);
  // Entry 16 is stored as 1, 2, 3, so its red is 3 and its green 2; entry 17 has blue 4.
  EXPECT_EQ(state.lut[0][0][16], 3);
  EXPECT_EQ(state.lut[0][1][16], 2);
  EXPECT_EQ(state.lut[0][2][17], 4);
  std::vector<uint8_t> rgb = board.RenderRgb();
  EXPECT_EQ(rgb[0], 6);  // pixel 0 is index 17: red 6
  EXPECT_EQ(rgb[2], 4);

  // A true-colour image loads the identity map first.
  picture = TgaPicture{};
  picture.imageType = 3, picture.pixelDepth = 8, picture.width = 1, picture.height = 1,
  picture.pixels = {99};
  path = Write(picture);
  // The same board is used on purpose: its tables still hold the first image's map, and grey 99
  // would come out wrong unless they were replaced.
  ASSERT_EQ(LoadTga(driver_, path, 0, 0, 0), kTgaOk);
  EXPECT_EQ(state.lut[0][0][16], 16);
  EXPECT_EQ(board.RenderRgb()[0], 99);
}

// Random pixels rarely repeat, so nearly all the data travels in raw packets of up to 128 pixels.
// A row of 301 is not a multiple of that, so packets straddle the row ends.
TEST_F(LoadTgaTest, RunLengthPacketsSpanRowsAndBufferRefills) {
  std::mt19937 random(3);
  TgaPicture picture;
  picture.imageType = 10;
  picture.pixelDepth = 24;
  picture.width = 301;
  picture.height = 60;
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < picture.width * picture.height * 3; ++i)
    picture.pixels.push_back(uint8_t(byte(random)));
  // A run across the end of row 0; random pixels make raw packets across the other row ends.
  for (int i = 290; i < 310; ++i) std::copy_n(&picture.pixels[0], 3, &picture.pixels[i * 3]);
  std::string path = Write(picture);
  // Guards the premise of the test: the file must be longer than three stretches of 8192 bytes.
  ASSERT_GT(tgashow_test::EncodeTga(picture).size(), 3 * 8192u);
  pc::boards::PlyxaBoard& board = Board(32);
  ASSERT_EQ(LoadTga(driver_, path, 0, 100, 0), kTgaOk);
  ExpectFrame(board, 32, picture, 0, 100, picture.pixels, 3);
}

TEST_F(LoadTgaTest, PlacesFromArgumentsOrHeaderAndNeverFlips) {
  TgaPicture picture;
  picture.imageType = 3, picture.pixelDepth = 8, picture.width = 3, picture.height = 2;
  picture.xOrigin = 100, picture.yOrigin = 200;
  picture.descriptor = 0x20;  // top-left origin bit: changes nothing
  picture.pixels = {1, 2, 3, 4, 5, 6};
  std::string path = Write(picture);
  // A -1 in either coordinate makes the loader take both from the header, so 10, -1 lands at 100,
  // 200. Other negative values are real positions, as the clipping test relies on.
  for (auto [x, y, atX, atY] : {std::tuple{10, -1, 100, 200}, {-1, 7, 100, 200}, {10, 7, 10, 7}}) {
    pc::boards::PlyxaBoard& board = Board(8);
    ASSERT_EQ(LoadTga(driver_, path, x, y, 0), kTgaOk);
    ExpectFrame(board, 8, picture, atX, atY, picture.pixels, 1);
  }
}

TEST_F(LoadTgaTest, ImagesReachingPastTheFrameAreClipped) {
  std::mt19937 random(5);
  TgaPicture picture;
  picture.imageType = 2, picture.pixelDepth = 32, picture.width = 40, picture.height = 30;
  picture.pixels = tgashow_test::RandomPixels(random, 40 * 30, 4);
  std::string path = Write(picture);
  // At 490, 0 there is room for 22 of the 40 columns; at -7, -5 the first 7 columns and 5 rows are
  // lost; at 600, 10 nothing is visible, yet the load still succeeds.
  for (auto [x, y] : {std::pair{490, 0}, {0, 495}, {-7, -5}, {500, 500}, {600, 10}}) {
    pc::boards::PlyxaBoard& board = Board(32);
    ASSERT_EQ(LoadTga(driver_, path, x, y, 0), kTgaOk);
    ExpectFrame(board, 32, picture, x, y, picture.pixels, 4);
    // Clipped pixels must not be written at all, not even outside the window, where the frame
    // comparison could not see them.
    EXPECT_EQ(Boards().strayMemoryWrites, 0);
  }
}

// The map claims entries 250 to 269, but an 8-bit index ends at 255, so the six entries with
// values 100 to 105 are the ones that can be used.
TEST_F(LoadTgaTest, ColourMapsWithEntriesBeyond256KeepTheUsableOnes) {
  TgaPicture picture;
  picture.imageType = 1, picture.colorMapType = 1, picture.colorMapFirst = 250,
  picture.colorMapLength = 20;
  picture.colorMapEntryBits = 8, picture.pixelDepth = 8, picture.width = 6, picture.height = 1;
  for (int i = 0; i < 20; ++i) picture.colorMap.push_back(uint8_t(100 + i));
  picture.pixels = {250, 251, 255, 0, 249, 255};
  std::string path = Write(picture);
  Board(8);
  ASSERT_EQ(LoadTga(driver_, path, 0, 0, 0), kTgaOk);
  const uint8_t* frame = Boards().State(0).frame;
  const uint8_t expected[6] = {100, 101, 105, 0, 0, 105};  // entries below 250 are empty
  for (int i = 0; i < 6; ++i) EXPECT_EQ(frame[i], expected[i]) << i;
}

TEST_F(LoadTgaTest, ShortFileLeavesTheMissingRowsBlack) {
  TgaPicture picture;
  picture.imageType = 3, picture.pixelDepth = 8, picture.width = 4, picture.height = 3;
  picture.pixels = {9, 9, 9, 9, 8};  // a row and a pixel
  std::string path = Write(picture);
  Board(8);
  ASSERT_EQ(LoadTga(driver_, path, 0, 0, 0), kTgaOk);
  const uint8_t* frame = Boards().State(0).frame;
  EXPECT_EQ(frame[3], 9);
  // With one byte per pixel, byte 512 is the first pixel of the second row.
  EXPECT_EQ(frame[512], 8);
  EXPECT_EQ(frame[513], 0);
  picture.imageType = 11;  // the run-length reader ends the same way
  picture.pixels = {9, 9, 9, 9};
  std::vector<uint8_t> file = tgashow_test::EncodeTga(picture);
  // The four equal pixels are encoded as 0x83 and 9. Dropping the last byte leaves a packet header
  // without its pixel value, so nothing can be drawn.
  file.pop_back();
  tgashow_test::WriteFile(path, file);
  // A fresh board is needed, since the first load left a 9 at the position checked below.
  Board(8);
  ASSERT_EQ(LoadTga(driver_, path, 0, 0, 0), kTgaOk);
  EXPECT_EQ(Boards().State(0).frame[0], 0);
}

// Result codes are checked through files that differ from a loadable one in a single respect, such
// as the name, the header or the row size.
TEST_F(LoadTgaTest, ResultsForMissingForeignAndOversizedFiles) {
  Board(16);
  TgaPicture picture;
  picture.imageType = 3, picture.pixelDepth = 8, picture.width = 1, picture.height = 1,
  picture.pixels = {1};
  Write(picture, "PICT.tga");
  EXPECT_EQ(LoadTga(driver_, dir_ + "/PICT", 0, 0, 0), kTgaOk);  // ".tga" added
  Write(picture, "dotted.img");
  EXPECT_EQ(LoadTga(driver_, dir_ + "/dotted.img", 0, 0, 0), kTgaOk);
  // The name has no dot, so the loader looks for dotted.tga, which was not written.
  EXPECT_EQ(LoadTga(driver_, dir_ + "/dotted", 0, 0, 0), kTgaNotFound);
  EXPECT_EQ(LoadTga(driver_, dir_ + "/none.tga", 0, 0, 0), kTgaNotFound);

  // Five bytes cannot fill the 18-byte TGA header.
  tgashow_test::WriteFile(dir_ + "/short.tga", {0, 0, 2, 0, 0});
  EXPECT_EQ(LoadTga(driver_, dir_ + "/short.tga", 0, 0, 0), kTgaFormatError);
  picture.imageType = 1;  // mapped without a map
  Write(picture, "nomap.tga");
  EXPECT_EQ(LoadTga(driver_, dir_ + "/nomap.tga", 0, 0, 0), kTgaFormatError);

  picture = TgaPicture{};
  picture.imageType = 2, picture.pixelDepth = 32, picture.width = 8192,
  picture.height = 1;  // 32768 bytes
  Write(picture, "wide.tga");
  EXPECT_EQ(LoadTga(driver_, dir_ + "/wide.tga", 0, 0, 0), kTgaNoMemory);
  // A row of 8191 * 4 = 32764 bytes is accepted where 32768 was not. With height 0 there are no
  // pixels to read, and the result is still success.
  picture.width = 8191, picture.height = 0;
  Write(picture, "empty.tga");
  EXPECT_EQ(LoadTga(driver_, dir_ + "/empty.tga", 0, 0, 0), kTgaOk);
}

TEST_F(LoadTgaTest, ImageWithUnusedColourMapSkipsIt) {
  TgaPicture picture;
  picture.imageType = 2, picture.colorMapType = 1, picture.colorMapLength = 3,
  picture.colorMapEntryBits = 24;
  // The map takes 3 * 3 = 9 bytes. If they were not skipped, 0xEE would appear in the frame in
  // place of the pixels.
  picture.colorMap.assign(9, 0xEE);
  picture.pixelDepth = 24, picture.width = 2, picture.height = 1,
  picture.pixels = {1, 2, 3, 4, 5, 6};
  std::string path = Write(picture);
  pc::boards::PlyxaBoard& board = Board(24);
  ASSERT_EQ(LoadTga(driver_, path, 0, 0, 0), kTgaOk);
  ExpectFrame(board, 24, picture, 0, 0, picture.pixels, 3);
}

}  // namespace
}  // namespace tgashow
