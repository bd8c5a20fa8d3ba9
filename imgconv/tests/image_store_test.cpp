// The image store: the capacity rule, the window fill and the store
// failures it returns.
#include "imgconv/conv/image_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "imgconv/conv/conversion_failure.h"
#include "imgconv/tests/test_images.h"

namespace imgconv::testing {
namespace {

class ImageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempDir();
    file = dir + "/data";
    std::vector<uint8_t> bytes(300000);
    std::iota(bytes.begin(), bytes.end(), 0);  // byte i holds i mod 256
    for (size_t i = 0; i < bytes.size(); i += 256) bytes[i] = uint8_t(i >> 8);
    WriteFile(file, bytes);
    contents = bytes;
    UseXms("1005");
  }
  void TearDown() override {
    unsetenv("PC_XMS_KB");
    std::filesystem::remove_all(dir);
  }
  std::vector<uint8_t> Store(ImageStore& store, uint32_t offset, uint32_t length) {
    std::vector<uint8_t> bytes(length + 2);
    EXPECT_TRUE(store.CopyFrom(offset, bytes.data(), (length + 1) & ~1u));
    bytes.resize(length);
    return bytes;
  }
  std::vector<uint8_t> File(uint32_t from, uint32_t length) {
    return {contents.begin() + from, contents.begin() + from + length};
  }

  // The bytes a fill read, or a failed test.
  uint32_t Filled(korv::Expected<uint32_t> fill) {
    EXPECT_TRUE(fill);
    return fill ? *fill : 0;
  }

  std::string dir, file;
  std::vector<uint8_t> contents;
};

TEST_F(ImageStoreTest, CapacityHoldsBack5KbAndCounts1020BytesAKb) {
  ImageStore store;
  ASSERT_TRUE(store.Open());
  EXPECT_EQ(store.capacity(), 1020000u);
  // The block is the whole largest free block: 1005 x 1024 bytes.
  uint8_t word[2];
  EXPECT_EQ(store.Move({2, store.handle(), 1029118, 0, pc::xms::Address(word)}), 0);
  EXPECT_EQ(store.Move({2, store.handle(), 1029120, 0, pc::xms::Address(word)}),
            pc::xms::kInvalidLength);
  uint16_t largest = 0, total = 0;
  EXPECT_EQ(pc::xms::QueryFree(largest, total), pc::xms::kAllAllocated);
  EXPECT_TRUE(store.Close());
  EXPECT_EQ(pc::xms::QueryFree(largest, total), 0);
  EXPECT_EQ(largest, 1005);
}

TEST_F(ImageStoreTest, FillsReadTheFileAndCarryTheLeftoverBehindIt) {
  ImageStore store;
  ASSERT_TRUE(store.Open());
  bool firstFill = true;
  uint32_t end = 0;

  // First fill: nothing carried over, whatever the keep length says; a
  // count beyond one 64000-byte chunk ends with a shorter read.
  store.SetRefillPosition(100000);
  EXPECT_EQ(Filled(store.FillWindow(file, 150001, 0, 0, 500, end, firstFill)), 150001u);
  EXPECT_FALSE(firstFill);
  EXPECT_EQ(end, 150001u);
  EXPECT_EQ(Store(store, 0, 150001), File(100000, 150001));
  EXPECT_EQ(*store.ReadWord(1000), contents[101000] | (contents[101001] << 8));

  // Refill in front, keeping an odd leftover: the odd count's extra byte
  // is overwritten by the carried-over bytes.
  store.SetRefillPosition(90001);
  EXPECT_EQ(Filled(store.FillWindow(file, 9999, 0, 0, 777, end, firstFill)), 9999u);
  EXPECT_EQ(end, 9999u + 777);
  EXPECT_EQ(Store(store, 0, 9999), File(90001, 9999));
  EXPECT_EQ(Store(store, 9999, 777), File(100000, 777));

  // Count 0 only carries the leftover back into place.
  EXPECT_EQ(Filled(store.FillWindow(file, 0, 0, 0, 301, end, firstFill)), 0u);
  EXPECT_EQ(end, 301u);
  EXPECT_EQ(Store(store, 0, 301), File(90001, 301));

  // A file ending before the count: the fill ends there.
  store.SetRefillPosition(299990);
  EXPECT_EQ(Filled(store.FillWindow(file, 64000, 0, 0, 0, end, firstFill)), 10u);
  EXPECT_EQ(end, 10u);
  EXPECT_TRUE(store.Close());
}

// The bytes read in place are those a move brings out.
TEST_F(ImageStoreTest, BytesInPlaceAreTheFilledWindow) {
  ImageStore store;
  ASSERT_TRUE(store.Open());
  uint32_t end = 0;
  bool firstFill = true;
  store.SetRefillPosition(1000);
  ASSERT_EQ(Filled(store.FillWindow(file, 250001, 6, 0, 0, end, firstFill)), 250001u);
  ASSERT_EQ(end, 250007u);
  const uint8_t* bytes = *store.Bytes(6, 250001);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 250001), File(1000, 250001));
  EXPECT_EQ(Store(store, 6, 250001), File(1000, 250001));
  EXPECT_TRUE(store.Close());
}

TEST_F(ImageStoreTest, EveryDriverErrorComesBackAsAStoreFailureWithItsReason) {
  uint8_t local[8] = {};
  const uintptr_t p = pc::xms::Address(local);
  struct Case {
    const char* what;
    std::function<korv::Status(ImageStore&)> provoke;
    uint8_t status;
    std::string reason;
  };
  auto status = [](auto result) -> korv::Status {
    if (!result) return result.GetError();
    return {};
  };
  const Case cases[] = {
      {"nothing left",
       [](ImageStore& store) {
         uint16_t h;
         pc::xms::Allocate(1005, h);
         return store.Open();
       },
       0xA0, "all extended memory is allocated"},
      {"bad source handle",
       [&](ImageStore& store) {
         return store.Check(store.Move({2, 7, 0, 0, p}));
       },
       0xA3, "SourceHandle is invalid"},
      {"bad source offset", [&](ImageStore& store) { return store.CopyFrom(2000000, local, 2); },
       0xA4, "SourcePtr is invalid"},
      {"bad destination handle",
       [&](ImageStore& store) {
         return store.Check(store.Move({2, 0, p, 7, 0}));
       },
       0xA5, "DestHandle is invalid"},
      {"bad destination offset", [&](ImageStore& store) { return store.CopyTo(local, 2000000, 2); },
       0xA6, "DestPtr is invalid"},
      {"odd length", [&](ImageStore& store) { return store.CopyFrom(0, local, 3); }, 0xA7,
       "BlockLen is invalid"},
      {"in place beyond the block",
       [&](ImageStore& store) { return status(store.Bytes(2000000, 2)); }, 0xA4,
       "SourcePtr is invalid"},
      {"in place past the block's end",
       [&](ImageStore& store) { return status(store.Bytes(1005 * 1024 - 2, 4)); }, 0xA7,
       "BlockLen is invalid"},
      {"a word beyond the block",
       [&](ImageStore& store) { return status(store.ReadWord(2000000)); }, 0xA4,
       "SourcePtr is invalid"},
      {"overlap",
       [](ImageStore& store) {
         return store.Check(store.Move({100, store.handle(), 0, store.handle(), 10}));
       },
       0xA8, "SourcePtr and DestPtr contain an invalid overlap"},
      {"not implemented", [](ImageStore& store) { return store.Check(0x80); }, 0x80,
       "the function is not implemented"},
      {"VDISK", [](ImageStore& store) { return store.Check(0x81); }, 0x81,
       "a VDISK device is detected"},
      {"A20", [](ImageStore& store) { return store.Check(0x82); }, 0x82, "an A20 error occurs"},
      {"parity", [](ImageStore& store) { return store.Check(0xA9); }, 0xA9,
       "a memory parity error occurs"},
      {"a code without a text", [](ImageStore& store) { return store.Check(0xA1); }, 0xA1,
       "the driver reports error A1h"},
  };
  for (const Case& c : cases) {
    UseXms("1005");
    {
      ImageStore store;
      if (std::string(c.what) != "nothing left") {
        ASSERT_TRUE(store.Open());
      }
      const korv::Status failed = c.provoke(store);
      ASSERT_FALSE(failed) << c.what;
      EXPECT_TRUE(IsStoreFailure(failed.GetError())) << c.what;
      EXPECT_EQ(StoreStatus(failed.GetError()), c.status) << c.what;
      EXPECT_EQ(failed.GetError().text, c.reason) << c.what;
      EXPECT_EQ(StoreFailureReason(c.status), c.reason) << c.what;
    }
    // The store gave its block back when it went.
    uint16_t largest = 0, total = 0;
    pc::xms::QueryFree(largest, total);
    EXPECT_EQ(largest, std::string(c.what) == "nothing left" ? 0 : 1005) << c.what;
  }
}

TEST_F(ImageStoreTest, NoDriverAndTooLittleMemoryAreStoreFailures) {
  const struct {
    const char* kb;
    uint8_t status;
    const char* reason;
  } cases[] = {{"0", kStoreNoDriver, "no XMS driver is installed"},
               {"5", kStoreTooLittle, "less than 6 KB of extended memory is free"}};
  for (const auto& c : cases) {
    UseXms(c.kb);
    ImageStore store;
    const korv::Status opened = store.Open();
    ASSERT_FALSE(opened) << c.kb;
    EXPECT_EQ(StoreStatus(opened.GetError()), c.status);
    EXPECT_EQ(opened.GetError().text, c.reason);
  }
  UseXms("6");
  ImageStore smallest;
  ASSERT_TRUE(smallest.Open());
  EXPECT_EQ(smallest.capacity(), 1020u);
  EXPECT_TRUE(smallest.Close());
}

// A file failure is a DOS error number, never taken for a store failure.
TEST_F(ImageStoreTest, AFileThatCannotBeOpenedIsADosFailure) {
  ImageStore store;
  ASSERT_TRUE(store.Open());
  uint32_t end = 0;
  bool firstFill = true;
  const korv::Expected<uint32_t> fill =
      store.FillWindow(dir + "/missing", 10, 0, 0, 0, end, firstFill);
  ASSERT_FALSE(fill);
  EXPECT_FALSE(IsStoreFailure(fill.GetError()));
  EXPECT_EQ(fill.GetError().code, pc::dos::kFileNotFound);
  EXPECT_EQ(fill.GetError().cause, ENOENT);
}

}  // namespace
}  // namespace imgconv::testing
