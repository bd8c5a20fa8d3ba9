// Images: the kit's memory manager and pool, saving and restoring screen
// rectangles, described memory blocks, colour conversion between displays.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "pc/gx/gx.h"
#include "pc/gx/tests/kit_fixture.h"
#include "pc/xms/xms.h"

namespace pc::gx {
namespace {

// Fixture that gives each test a started memory manager. It fixes the extended memory through
// PC_XMS_KB and resets XMS so that the setting takes effect, and only then sets up the kit and
// hands it `area_`. TearDown resets the kit before XMS goes back to its default, so the setting
// does not leak into other tests of the process. `area_` is a member because the manager is given
// its address and the buffer has to outlive that use.
class Images : public KitTest {
 protected:
  void SetUp() override {
    setenv("PC_XMS_KB", "1024", 1);
    pc::xms::Reset();
    KitTest::SetUp();
    ASSERT_EQ(StartMemoryManager(area_.data(), uint32_t(area_.size())), kOk);
  }
  void TearDown() override {
    KitTest::TearDown();
    unsetenv("PC_XMS_KB");
    pc::xms::Reset();
  }
  std::vector<uint8_t> area_ = std::vector<uint8_t>(32768);
};

TEST_F(Images, SavedRectangleComesBackCornersInclusive) {
  UseDisplay(kVga640x480x16);
  for (int y = 0; y < 40; ++y) {
    // The colour changes from pixel to pixel and from row to row, so a restore shifted by one
    // pixel would show up in the full comparison.
    for (int x = 0; x < 40; ++x) ASSERT_EQ(DrawPixel(x, y, (x + 3 * y) % 16), kOk);
  }
  std::vector<uint32_t> before = Screen();
  Image saved;
  // Both corners belong to the rectangle: columns 10..20 are 20 - 10 + 1 = 11 pixels, and rows
  // 5..25 are 21.
  ASSERT_EQ(CreateImage(saved, kVga640x480x16, 11, 21), kOk);
  ASSERT_EQ(ScreenToImage(saved, 10, 5, 20, 25), kOk);
  // A window drawn over the rectangle and one pixel beside it.
  ASSERT_EQ(SetFillStyle(kSolidFill, 14, false), kOk);
  ASSERT_EQ(DrawRectangle(10, 5, 20, 25, kFill), kOk);
  ASSERT_EQ(DrawPixel(21, 5, 14), kOk);
  ASSERT_EQ(ImageToScreen(saved, 10, 5, 20, 25), kOk);
  EXPECT_EQ(Pixel(21, 5), 14u);  // outside the rectangle: not restored
  // Screen() lists pixels row by row, so (21, 5) is at 5 * 640 + 21 = 3221. Putting it back by
  // hand leaves the restored rectangle as the only thing the comparison can fail on.
  ASSERT_EQ(DrawPixel(21, 5, before[5 * 640 + 21]), kOk);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(FreeImage(saved), kOk);
  EXPECT_EQ(saved.handle, 0);
  // The first FreeImage cleared the handle, so a second one is reported, not repeated.
  EXPECT_EQ(FreeImage(saved), kBadImage);
  EXPECT_EQ(ImageToScreen(saved, 0, 0, 0, 0), kBadImage);
}

TEST_F(Images, RectangleLargerThanTheImageIsRefused) {
  UseDisplay(kVga640x480x16);
  Image image;
  ASSERT_EQ(CreateImage(image, kVga640x480x16, 10, 10), kOk);
  // Corners 0..10 by 0..9 make 11 x 10 pixels, one column too many for a 10 x 10 image; the next
  // call is one row too many.
  EXPECT_EQ(ScreenToImage(image, 0, 0, 10, 9), kImageTooSmall);
  EXPECT_EQ(ImageToScreen(image, 0, 0, 9, 10), kImageTooSmall);
  EXPECT_EQ(CreateImage(image, 6, 10, 10), kBadDisplay);
  EXPECT_EQ(CreateImage(image, kVga640x480x16, 0, 10), kBadArgument);
}

TEST_F(Images, PoolRunsOutAndFreeingGivesMemoryBack) {
  uint32_t free = 0;
  ASSERT_EQ(GetFreeExtendedMemory(free), kOk);
  EXPECT_EQ(free, kImagePoolSize);
  Image whole, more;
  // Nearly 4 MB of picture fits the pool once, not twice.
  ASSERT_EQ(CreateImage(whole, kVesa640x480x24, 1024, 1365), kOk);
  ASSERT_EQ(GetFreeExtendedMemory(free), kOk);
  // 1024 x 1365 x 3 is 4,193,280 bytes, and the free amount falls by exactly that: an image costs
  // the pool its pixels and nothing more.
  EXPECT_EQ(free, kImagePoolSize - 1024u * 1365 * 3);
  EXPECT_EQ(CreateImage(more, kVesa640x480x24, 1024, 1365), kOutOfImageMemory);
  ASSERT_EQ(FreeImage(whole), kOk);
  EXPECT_EQ(CreateImage(more, kVesa640x480x24, 1024, 1365), kOk);
  // Stopping the manager frees what is left; the record is then stale.
  ASSERT_EQ(StopMemoryManager(), kOk);
  EXPECT_EQ(CreateImage(whole, kVga640x480x16, 8, 8), kNoMemoryManager);
  ASSERT_EQ(StartMemoryManager(area_.data(), uint32_t(area_.size())), kOk);
  ASSERT_EQ(GetFreeExtendedMemory(free), kOk);
  EXPECT_EQ(free, kImagePoolSize);
  UseDisplay(kVga640x480x16);
  // `more` still carries the handle from before the stop. The restarted manager must not take it
  // for an image of its own.
  EXPECT_EQ(ImageToScreen(more, 0, 0, 0, 0), kBadImage);
}

TEST_F(Images, PoolIsApartFromTheXmsMemoryProgramsTake) {
  uint16_t largest = 0, total = 0, handle = 0;
  ASSERT_EQ(pc::xms::QueryFree(largest, total), 0);
  // Takes all free XMS in one block, so an image carved from the same memory could not be created
  // below.
  ASSERT_EQ(pc::xms::Allocate(total, handle), 0);  // a conversion holds everything
  Image image;
  EXPECT_EQ(CreateImage(image, kVga640x480x16, 640, 480), kOk);
  EXPECT_EQ(pc::xms::Free(handle), 0);
}

// A plain TEST, since the Images fixture insists that the memory manager starts. The area is large
// enough, which leaves the absent driver as the reason for each refusal.
TEST(ImagesWithoutXms, MemoryManagerAndImagesAreRefused) {
  setenv("PC_XMS_KB", "0", 1);
  setenv("PC_SCREEN", "headless", 1);
  pc::xms::Reset();
  Reset();
  std::vector<uint8_t> area(32768);
  uint32_t free = 0;
  Image image;
  EXPECT_EQ(CheckXmsDriver(), kNoXmsDriver);
  EXPECT_EQ(StartMemoryManager(area.data(), uint32_t(area.size())), kNoXmsDriver);
  EXPECT_EQ(GetFreeExtendedMemory(free), kNoXmsDriver);
  EXPECT_EQ(CreateImage(image, kVga640x480x16, 8, 8), kNoXmsDriver);
  unsetenv("PC_XMS_KB");
  pc::xms::Reset();
  EXPECT_EQ(CheckXmsDriver(), kOk);
  // With the driver back, the same call gets as far as the area's size, and 100 bytes are too few.
  EXPECT_EQ(StartMemoryManager(area.data(), 100), kBadArgument);
}

TEST_F(Images, DescribedBlockIsALineOfTheTrueColourScreen) {
  UseDisplay(kVesa640x480x24);
  std::vector<uint8_t> line(1920);
  line[0] = 0x11, line[1] = 0x22, line[2] = 0x33;           // pixel 0
  line[1917] = 0xAA, line[1918] = 0xBB, line[1919] = 0xCC;  // pixel 639
  Image image;
  // 640 pixels of 3 bytes need 1920 bytes; 1919 is one short.
  EXPECT_EQ(DescribeImage(image, kVesa640x480x24, 640, 1, line.data(), 1919), kImageTooSmall);
  ASSERT_EQ(DescribeImage(image, kVesa640x480x24, 640, 1, line.data(), 1920), kOk);
  ASSERT_EQ(ImageToScreen(image, 0, 7, 639, 7), kOk);
  // The lowest byte of a pixel value comes first in memory: 0x11, 0x22, 0x33 reads back as
  // 0x332211.
  EXPECT_EQ(Pixel(0, 7), 0x332211u);
  EXPECT_EQ(Pixel(639, 7), 0xCCBBAAu);
  EXPECT_EQ(Pixel(0, 6), 0u);
  EXPECT_EQ(FreeImage(image), kOk);
}

TEST_F(Images, OtherPixelFormatsAreConvertedThroughTheConversionPalette) {
  UseDisplay(kVga640x480x16);
  Palette palette = kStandardPalette;
  palette[9] = {63, 0, 0};  // a pure red entry
  ASSERT_EQ(SetConversionPalette(palette), kOk);
  // Byte 2 is red, so the first pixel is red 250. Entry 9 shows as 255, not 250, so the conversion
  // has to accept a close entry and not just an equal one.
  std::vector<uint8_t> pixels = {0, 0, 250, 255, 255, 255};  // red (default order), white
  Image image;
  ASSERT_EQ(DescribeImage(image, kVesa640x480x24, 2, 1, pixels.data(), 6), kOk);
  ASSERT_EQ(ImageToScreen(image, 0, 0, 1, 0), kOk);
  EXPECT_EQ(Pixel(0, 0), 9u);
  EXPECT_EQ(Pixel(1, 0), 15u);
}

}  // namespace
}  // namespace pc::gx
