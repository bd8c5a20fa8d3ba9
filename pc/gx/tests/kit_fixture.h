// A kit set up the way the suite's programs set it up, for the kit's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "pc/gx/gx.h"

namespace pc::gx {

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PC_SCREEN", "headless", 1);
    Reset();
    ASSERT_EQ(SetWorkBuffer(work_.data(), uint32_t(work_.size())), kOk);
    ASSERT_EQ(Initialise(), kOk);
  }
  void TearDown() override { Reset(); }

 public:
  void UseDisplay(int16_t display) {
    ASSERT_EQ(SetDisplay(display), kOk);
    ASSERT_EQ(SetGraphicsMode(1), kOk);
  }

  uint32_t Pixel(int x, int y) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(GetPixel(int16_t(x), int16_t(y), value), kOk) << x << "," << y;
    return value;
  }

  // Every pixel of the screen, to compare before and after.
  std::vector<uint32_t> Screen() {
    int16_t maxX = 0, maxY = 0;
    EXPECT_EQ(GetMaxXY(maxX, maxY), kOk);
    std::vector<uint32_t> pixels;
    for (int y = 0; y <= maxY; ++y) {
      for (int x = 0; x <= maxX; ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  }

  std::vector<uint8_t> work_ = std::vector<uint8_t>(8192);
};

}  // namespace pc::gx
