/*
 * Pins the 6RN header and the colour record down to single bytes, then reads the same bytes back
 * through the codec's own readers. A change of layout fails here even if writer and reader change
 * together.
 */
#include "codec/six_rn.h"

#include <gtest/gtest.h>

namespace korv::six_rn {
namespace {

TEST(SixRnHeader, WriterFillsOnlyItsFields) {
  Header h = MakeHeader(480, 640, kEncoded);
  EXPECT_EQ(h[0], 0x80);
  EXPECT_EQ(h[1], 0xE8);
  EXPECT_EQ(h[4], 0x02);
  EXPECT_EQ(h[160], 0xE0);  // 480 little-endian
  EXPECT_EQ(h[161], 0x01);
  EXPECT_EQ(h[162], 0x80);  // 640
  EXPECT_EQ(h[163], 0x02);
  EXPECT_EQ(h[168], 11);
  int nonZero = 0;
  for (uint8_t b : h) nonZero += b != 0;
  // The eight checked bytes are all nonzero, so this count shows that the rest of the header is
  // zero.
  EXPECT_EQ(nonZero, 8);
  EXPECT_EQ(HeaderHeight(h.data()), 480);
  EXPECT_EQ(HeaderWidth(h.data()), 640);
  EXPECT_EQ(HeaderLayout(h.data()), kEncoded);
}

TEST(SixRnHeader, ReadersIgnoreTheFixedBytes) {
  Header h = MakeHeader(3, 5, kPlain);
  h[0] = h[1] = h[4] = 0x55;
  EXPECT_EQ(HeaderHeight(h.data()), 3);
  EXPECT_EQ(HeaderWidth(h.data()), 5);
  EXPECT_EQ(HeaderLayout(h.data()), kPlain);
}

TEST(SixRnRecord, RoundTripsLittleEndianCount) {
  uint8_t bytes[kRecordSize];
  // The count has two different bytes, so a swapped order would show.
  WriteRecord(bytes, Record{1, 2, 3, kAlpha, 0x1234});
  EXPECT_EQ(bytes[4], 0x34);
  EXPECT_EQ(bytes[5], 0x12);
  Record r = ReadRecord(bytes);
  EXPECT_EQ(r.red, 1);
  EXPECT_EQ(r.blue, 3);
  EXPECT_EQ(r.alpha, 0xFF);
  EXPECT_EQ(r.count, 0x1234);
}

}  // namespace
}  // namespace korv::six_rn
