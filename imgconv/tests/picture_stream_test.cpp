#include "imgconv/conv/picture_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imgconv/conv/tga.h"

namespace imgconv {
namespace {

uint8_t Byte(uint32_t y, uint32_t i) {
  return uint8_t(y * 7 + i * 13 + (y >> 3));
}

// Rows of a known pattern, each decoded once at most and in order; row
// `failAt` cannot be read.
class PatternStream : public PictureStream {
 public:
  PatternStream(uint16_t width, uint16_t height, uint32_t failAt = ~0u)
      : width_(width), failAt_(failAt) {
    SetPictureSize(width, height);
  }
  uint32_t decoded = 0;
  bool inOrder = true;

 protected:
  bool DecodeRow(uint32_t y, uint8_t* bgr) override {
    inOrder = inOrder && y == decoded;
    ++decoded;
    if (y == failAt_) {
      error_ = "row " + std::to_string(y) + " is damaged";
      return false;
    }
    for (uint32_t i = 0; i < width_ * 3u; ++i) bgr[i] = Byte(y, i);
    return true;
  }

 private:
  uint32_t width_;
  uint32_t failAt_;
};

// The stream as the encoders read it: the header, then windows from the
// end of the file towards its start, each read front to back in pieces.
TEST(PictureStreamTest, WindowsReadFromTheEndGiveTheRowsBottomFirstEachDecodedOnce) {
  struct Case {
    uint16_t width, height;
    uint32_t window, piece;
  };
  for (const Case& c : {Case{5, 40, 64, 64}, Case{5, 40, 100, 7}, Case{33, 17, 1000, 1000},
                        Case{33, 17, 99, 1}, Case{1, 300, 3 * 300, 3 * 300}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " window " +
                 std::to_string(c.window) + " piece " + std::to_string(c.piece));
    PatternStream stream(c.width, c.height);
    const uint32_t size = stream.Size();
    const uint32_t rowBytes = c.width * 3u;
    ASSERT_EQ(size, tga::kHeaderSize + rowBytes * c.height);
    std::vector<uint8_t> file(size);
    ASSERT_EQ(stream.Read(0, file.data(), tga::kHeaderSize), tga::kHeaderSize);
    for (uint32_t windowEnd = size; windowEnd > tga::kHeaderSize;) {
      const uint32_t windowStart =
          std::max<uint32_t>(tga::kHeaderSize, windowEnd - std::min(windowEnd, c.window));
      for (uint32_t at = windowStart; at < windowEnd; at += c.piece) {
        const uint32_t count = std::min(c.piece, windowEnd - at);
        ASSERT_EQ(stream.Read(at, file.data() + at, count), count) << "at " << at;
      }
      windowEnd = windowStart;
    }
    EXPECT_EQ(stream.decoded, c.height);
    EXPECT_TRUE(stream.inOrder);
    size_t wrong = 0;
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t i = 0; i < rowBytes; ++i)
        wrong += file[tga::kHeaderSize + size_t(c.height - 1 - y) * rowBytes + i] != Byte(y, i);
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(PictureStreamTest, ARowThatFailsEndsTheReadBeforeIt) {
  PatternStream stream(4, 10, 6);
  const uint32_t rowBytes = 12;
  std::vector<uint8_t> bytes(stream.Size());
  // All the rows at once: rows 0 to 5 are decoded, row 6 fails, and what
  // lies in front of row 5 in the file (rows 9 to 6) is not handed over.
  EXPECT_EQ(stream.Read(tga::kHeaderSize, bytes.data(), stream.Size() - tga::kHeaderSize), 0u);
  EXPECT_EQ(stream.error(), "row 6 is damaged");
  EXPECT_EQ(stream.Read(tga::kHeaderSize + 9 * rowBytes, bytes.data(), rowBytes), 0u);
}

}  // namespace
}  // namespace imgconv
