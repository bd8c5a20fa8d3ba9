/*
 * Checks the extended memory driver by its return codes and by the bytes that moves carry. The
 * driver's state belongs to the process and outlives a test, so each test first sets a size
 * through the fixture, which also makes the driver forget its blocks, and the fixture restores the
 * default afterwards. Sizes are kept small so that the arithmetic of each limit can be followed by
 * hand.
 */
#include "pc/xms/xms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace pc::xms {
namespace {

class XmsTest : public ::testing::Test {
 protected:
  // Reset only marks the size as unread; the next driver call reads the variable, so it has to be
  // set before that call.
  void Use(const char* kb) {
    setenv("PC_XMS_KB", kb, 1);
    Reset();
  }
  void TearDown() override {
    unsetenv("PC_XMS_KB");
    Reset();
  }
};

TEST_F(XmsTest, SizeComesFromTheVariableAndZeroMeansNoDriver) {
  uint16_t largest = 0, total = 0;
  Use("300");
  EXPECT_TRUE(DriverInstalled());
  ASSERT_EQ(QueryFree(largest, total), kOk);
  EXPECT_EQ(largest, 300);
  Use("0");
  EXPECT_FALSE(DriverInstalled());
  EXPECT_EQ(QueryFree(largest, total), kNotImplemented);
  uint16_t handle = 0;
  EXPECT_EQ(Allocate(1, handle), kNotImplemented);
  unsetenv("PC_XMS_KB");
  Reset();
  ASSERT_EQ(QueryFree(largest, total), kOk);
  EXPECT_EQ(largest, kDefaultKb);
  Use("70000");  // beyond the driver's 16-bit sizes: refused, default taken
  ASSERT_EQ(QueryFree(largest, total), kOk);
  EXPECT_EQ(largest, kDefaultKb);
}

TEST_F(XmsTest, AllocationsShrinkTheFreeMemoryUntilAllIsAllocated) {
  Use("100");
  uint16_t a = 0, b = 0, largest = 0, total = 0;
  ASSERT_EQ(Allocate(60, a), kOk);
  // 100 - 60 leaves 40 KB: 41 is refused and takes nothing, so the 40 below still fits exactly.
  EXPECT_EQ(Allocate(41, b), kAllAllocated);
  ASSERT_EQ(Allocate(40, b), kOk);
  EXPECT_NE(a, b);
  // An error code, yet the sizes are written as well: callers get 0 along with kAllAllocated.
  EXPECT_EQ(QueryFree(largest, total), kAllAllocated);
  EXPECT_EQ(largest, 0);
  ASSERT_EQ(Free(a), kOk);
  EXPECT_EQ(Free(a), kInvalidHandle);
  ASSERT_EQ(QueryFree(largest, total), kOk);
  EXPECT_EQ(largest, 60);
}

TEST_F(XmsTest, HandlesRunOut) {
  Use("1000");
  uint16_t h = 0;
  // 32 blocks of 1 KB leave 968 KB free, so the next call fails for want of a handle, not of
  // memory.
  for (int i = 0; i < kMaxHandles; ++i) ASSERT_EQ(Allocate(1, h), kOk);
  EXPECT_EQ(Allocate(1, h), kNoHandlesLeft);
}

TEST_F(XmsTest, MovesRoundTripThroughABlock) {
  Use("64");
  uint16_t h = 0;
  ASSERT_EQ(Allocate(2, h), kOk);
  std::vector<uint8_t> in(2048), out(2048);
  // The pattern repeats only every 256 bytes, so data taken from the wrong place, such as 0
  // instead of 1000, does not compare equal.
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 7);
  ASSERT_EQ(Move({2048, 0, Address(in.data()), h, 0}), kOk);
  ASSERT_EQ(Move({1000, h, 1000, 0, Address(out.data())}), kOk);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1000, in.begin() + 1000));
  // Moving backwards inside one block is allowed.
  ASSERT_EQ(Move({1000, h, 10, h, 0}), kOk);
  ASSERT_EQ(Move({2, h, 0, 0, Address(out.data())}), kOk);
  // The block now starts with what was at offset 10, and in[10] is 70.
  EXPECT_EQ(out[0], in[10]);
}

TEST_F(XmsTest, MoveErrorCodes) {
  Use("64");
  uint16_t h = 0;
  ASSERT_EQ(Allocate(1, h), kOk);  // 1024 bytes
  uint8_t local[16] = {};
  const uintptr_t p = Address(local);
  struct Case {
    const char* what;
    MoveDescriptor move;
    uint8_t code;
  };
  // The only block is handle 1, so 9 is unknown. Its 1024 bytes set the limits: offset 1026 is
  // outside, while 1022 is inside and leaves room for 2 bytes but not 4. Offset 1024 itself is
  // allowed when nothing is moved.
  const Case cases[] = {
      {"odd length", {3, 0, p, h, 0}, kInvalidLength},
      {"unknown source handle", {2, 9, 0, 0, p}, kInvalidSourceHandle},
      {"unknown destination handle", {2, 0, p, 9, 0}, kInvalidDestHandle},
      {"source offset beyond the block", {2, h, 1026, 0, p}, kInvalidSourceOffset},
      {"destination offset beyond the block", {2, 0, p, h, 2000}, kInvalidDestOffset},
      {"length running past the block's end", {4, h, 1022, 0, p}, kInvalidLength},
      {"forward overlap in one block", {100, h, 0, h, 50}, kInvalidOverlap},
      {"move ending exactly at the block's end", {2, h, 1022, 0, p}, kOk},
      {"zero length at the end", {0, h, 1024, 0, p}, kOk},
  };
  for (const Case& c : cases) EXPECT_EQ(Move(c.move), c.code) << c.what;
}

// A locked block is reached through its address, holds its lock count,
// and cannot be freed until every lock is undone.
TEST_F(XmsTest, LockedBlocksGiveTheirAddressAndStay) {
  Use("64");
  uint16_t h = 0;
  ASSERT_EQ(Allocate(2, h), kOk);
  uint8_t* address = nullptr;
  uint8_t* again = nullptr;
  ASSERT_EQ(Lock(h, address), kOk);
  ASSERT_EQ(Lock(h, again), kOk);
  EXPECT_EQ(again, address);
  address[100] = 42;
  uint8_t word[2] = {};
  ASSERT_EQ(Move({2, h, 100, 0, Address(word)}), kOk);
  EXPECT_EQ(word[0], 42);
  EXPECT_EQ(Free(h), kBlockLocked);
  EXPECT_EQ(Unlock(h), kOk);
  EXPECT_EQ(Free(h), kBlockLocked);
  EXPECT_EQ(Unlock(h), kOk);
  EXPECT_EQ(Unlock(h), kBlockNotLocked);
  EXPECT_EQ(Free(h), kOk);
  EXPECT_EQ(Lock(h, address), kInvalidHandle);
  EXPECT_EQ(Unlock(h), kInvalidHandle);
  ASSERT_EQ(Allocate(1, h), kOk);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(Lock(h, address), kOk);
  // The 256th lock is refused and the count stays at 255.
  EXPECT_EQ(Lock(h, address), kLockCountOverflow);
  // The block still holds all its locks; a reset drops it regardless.
  Use("0");
  EXPECT_EQ(Lock(h, address), kNotImplemented);
  EXPECT_EQ(Unlock(h), kNotImplemented);
}

}  // namespace
}  // namespace pc::xms
