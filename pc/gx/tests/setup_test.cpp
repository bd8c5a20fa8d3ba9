// Set-up of the kit: the order of calls, the displays and their sizes and
// depths, graphics mode, and the refusals.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "pc/gx/gx.h"
#include "pc/gx/tests/kit_fixture.h"

namespace pc::gx {
namespace {

// Walks Initialise through its refusals in one process, then lets it succeed. Each failed start
// must leave the kit uninitialised, yet keep the work buffer already accepted, so that the last
// Initialise works without a second SetWorkBuffer.
TEST(KitSetUp, RefusesToStartWithoutAWorkBufferOrAWindow) {
  setenv("PC_SCREEN", "headless", 1);
  Reset();
  std::vector<uint8_t> small(kMinWorkBuffer - 1), enough(kMinWorkBuffer);
  EXPECT_EQ(Initialise(), kNoWorkBuffer);
  EXPECT_EQ(SetWorkBuffer(nullptr, 8192), kNoWorkBuffer);
  // One byte below kMinWorkBuffer is refused, while `enough`, at exactly that size, is accepted
  // below.
  EXPECT_EQ(SetWorkBuffer(small.data(), uint32_t(small.size())), kNoWorkBuffer);
  EXPECT_EQ(SetDisplay(kVga640x480x16), kNotInitialised);
  EXPECT_EQ(DrawText("x"), kNotInitialised);

  ASSERT_EQ(SetWorkBuffer(enough.data(), uint32_t(enough.size())), kOk);
  // A window is demanded but no display is reachable.
  setenv("PC_SCREEN", "window", 1);
  const char* display = getenv("DISPLAY");
  // Copied before unsetenv, after which the pointer from getenv may no longer be valid.
  std::string savedDisplay = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_LT(Initialise(), 0);
  EXPECT_EQ(SetDisplay(kVga640x480x16), kNotInitialised);
  // A name that is neither "window" nor "headless" is an error; it does not fall back to headless.
  setenv("PC_SCREEN", "screen-of-my-own", 1);
  EXPECT_LT(Initialise(), 0);
  if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);

  setenv("PC_SCREEN", "headless", 1);
  EXPECT_EQ(Initialise(), kOk);
  // Done while `enough` still exists, since the kit was given its address.
  Reset();
}

TEST(KitSetUp, DriverRecordSecondWordPicksTheDriver) {
  EXPECT_EQ(SelectDriver(kVesaDriverRecord), kOk);
  EXPECT_EQ(SelectDriver({-1, -1, -1, -1, -1}), kOk);
  // Differs from the accepted record above only in the second word, so that word alone causes the
  // refusal.
  EXPECT_EQ(SelectDriver({-1, 3, -1, -1, -1}), kBadDriver);
}

using KitDisplays = KitTest;

TEST_F(KitDisplays, EachDisplayHasItsSizeAndDepth) {
  struct Case {
    int16_t display;
    int16_t maxX, maxY;
    uint32_t largestPixel;
  };
  // The largest coordinate is the size less one, and the largest pixel is all bits of the depth
  // set: 15 for 4 bits, 255 for 8, 0xFFFFFF for 24.
  const Case cases[] = {
      {kEga640x350x16, 639, 349, 15},      {kVga640x480x16, 639, 479, 15},
      {kVga320x200x256, 319, 199, 255},    {kVesa640x480x256, 639, 479, 255},
      {kVesa1024x768x256, 1023, 767, 255}, {kVesa640x480x24, 639, 479, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    // Names the display code in a failure, as all cases share the same checks.
    SCOPED_TRACE(c.display);
    UseDisplay(c.display);
    int16_t display = 0, maxX = 0, maxY = 0;
    EXPECT_EQ(GetDisplay(display), kOk);
    EXPECT_EQ(display, c.display);
    EXPECT_EQ(GetMaxXY(maxX, maxY), kOk);
    EXPECT_EQ(maxX, c.maxX);
    EXPECT_EQ(maxY, c.maxY);
    // A pixel holds as many bits as the display has, no more.
    ASSERT_EQ(DrawPixel(c.maxX, c.maxY, 0xFFFFFFFF), kOk);
    // Writing 32 set bits reads back cut to the depth. Using the far corner also shows that the
    // last pixel can be reached.
    EXPECT_EQ(Pixel(c.maxX, c.maxY), c.largestPixel);
    uint32_t outside = 0;
    // Reading outside the screen is an error, whereas drawing there is clipped and still answers
    // kOk.
    EXPECT_EQ(GetPixel(c.maxX + 1, 0, outside), kBadArgument);
  }
  // 6 and 57 lie right beside the valid codes 7 and 56.
  EXPECT_EQ(SetDisplay(6), kBadDisplay);
  EXPECT_EQ(SetDisplay(57), kBadDisplay);
}

TEST_F(KitDisplays, GraphicsModeIsReportedAndStartsBlack) {
  int16_t graphics = -1;
  EXPECT_EQ(DrawPixel(0, 0, 1), kNoDisplay);
  ASSERT_EQ(SetDisplay(kVga640x480x16), kOk);
  EXPECT_EQ(GetGraphicsMode(graphics), kOk);
  EXPECT_EQ(graphics, 0);
  // Drawing works before graphics is on, since a selected display is enough. The pixel is there to
  // prove that switching graphics on clears the memory.
  ASSERT_EQ(DrawPixel(5, 5, 9), kOk);
  ASSERT_EQ(SetGraphicsMode(1), kOk);
  EXPECT_EQ(GetGraphicsMode(graphics), kOk);
  EXPECT_EQ(graphics, 1);
  EXPECT_EQ(Pixel(5, 5), 0u);
  ASSERT_EQ(DrawPixel(5, 5, 9), kOk);
  // Back to text keeps the video memory.
  ASSERT_EQ(SetGraphicsMode(0), kOk);
  EXPECT_EQ(Pixel(5, 5), 9u);
  EXPECT_EQ(SetGraphicsMode(2), kBadArgument);
  EXPECT_EQ(SetPage(0), kOk);
  EXPECT_EQ(SetPage(1), kBadArgument);
}

TEST_F(KitDisplays, StateSettersRefuseValuesOutsideTheirRange) {
  UseDisplay(kVga640x480x16);
  EXPECT_EQ(SetWriteMode(1), kBadArgument);
  EXPECT_EQ(SetWriteMode(kXor), kOk);
  int16_t mode = 0;
  EXPECT_EQ(GetWriteMode(mode), kOk);
  EXPECT_EQ(mode, kXor);
  EXPECT_EQ(SetFillStyle(12, 1, false), kBadArgument);
  EXPECT_EQ(SetFillStyle(-1, 1, false), kBadArgument);
  EXPECT_EQ(SetTextFont(2), kBadArgument);
  EXPECT_EQ(SetTextFont(kFont8x8), kOk);
  // The right edge, 9, is left of the left edge, 10. Unlike DrawRectangle, the clip rectangle does
  // not take its corners in any order.
  EXPECT_EQ(SetClipRectangle(10, 0, 9, 5), kBadArgument);
  EXPECT_EQ(DrawRectangle(0, 0, 5, 5, 0), kBadArgument);
  EXPECT_EQ(DrawRectangle(0, 0, 5, 5, 4), kBadArgument);
  Palette bad = kStandardPalette;
  // Palette components have 6 bits, 0..63, so 64 is the first value too large.
  bad[3].green = 64;
  EXPECT_EQ(SetHardwarePalette(bad), kBadArgument);
  EXPECT_EQ(SetConversionPalette(bad), kBadArgument);
  uint32_t colour = 0;
  // The colour is kept whole even on a 16-colour display; it is cut to the display's depth only in
  // the pixel.
  EXPECT_EQ(SetColour(0x123456), kOk);
  EXPECT_EQ(GetColour(colour), kOk);
  EXPECT_EQ(colour, 0x123456u);
}

TEST(KitColourOrder, DefaultPutsRedInByteTwoAndShiftsChooseTheBytes) {
  Reset();
  uint32_t pixel = 0;
  EXPECT_EQ(PackColour(0x11, 0x22, 0x33, pixel), kOk);
  EXPECT_EQ(pixel, 0x112233u);
  ColourOrder order{};
  // Each shift says how far its component moves left: 0x11 stays in byte 0, 0x22 goes to byte 2
  // and 0x33 to byte 1, giving 0x223311.
  order[kFirstShift24] = 0;
  order[kSecondShift24] = 16;
  order[kThirdShift24] = 8;
  ASSERT_EQ(SetColourOrder(order), kOk);
  EXPECT_EQ(PackColour(0x11, 0x22, 0x33, pixel), kOk);
  EXPECT_EQ(pixel, 0x223311u);
  ColourOrder read{};
  EXPECT_EQ(GetColourOrder(read), kOk);
  EXPECT_EQ(read, order);

  // Overlapping bytes, or a byte pushed out of the 24 bits, are refused and
  // change nothing.
  for (auto [first, second, third] : {std::array<uint8_t, 3>{0, 0, 16}, {0, 4, 16}, {0, 8, 24}}) {
    // The first order puts two components in byte 0, the second lays bits 4..11 over 0..7, and the
    // third moves a component to bits 24..31.
    ColourOrder wrong{};
    wrong[kFirstShift24] = first;
    wrong[kSecondShift24] = second;
    wrong[kThirdShift24] = third;
    EXPECT_EQ(SetColourOrder(wrong), kBadColourOrder);
  }
  EXPECT_EQ(PackColour(0x11, 0x22, 0x33, pixel), kOk);
  EXPECT_EQ(pixel, 0x223311u);
  // The colour order outlasts a test, so the default is put back for the next one.
  Reset();
}

}  // namespace
}  // namespace pc::gx
