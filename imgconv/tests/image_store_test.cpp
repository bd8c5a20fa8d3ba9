// The image store: the capacity rule, the window fill and the
// memory-failure screen.
#include "imgconv/conv/image_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "imgconv/exit_statuses.h"
#include "imgconv/tests/test_images.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace imgconv::testing {
namespace {

// Checks an extended-memory store by filling it from a file of known bytes and comparing what
// comes back with the same range of that file. Each test starts with a fresh 300000-byte file,
// 1005 KB of extended memory and reset input. Tests open a store, set a file position, fill the
// window, then read it by moves or in place. Failures end the program, so those tests run the
// failing call inside a program wrapper and search the captured screen text.
class ImageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempDir();
    file = dir + "/data";
    std::vector<uint8_t> bytes(300000);
    std::iota(bytes.begin(), bytes.end(), 0);  // byte i holds i mod 256
    // Every 256th byte holds its page number instead of 0, so data misplaced by a multiple of 256
    // shows up. Byte 100096 is page 391 and holds 391 - 256 = 135.
    for (size_t i = 0; i < bytes.size(); i += 256) bytes[i] = uint8_t(i >> 8);
    WriteFile(file, bytes);
    contents = bytes;
    UseXms("1005");
    pc::input::Reset();
  }
  void TearDown() override {
    // Both variables belong to the process, so a value left set would reach the next test.
    unsetenv("PC_XMS_KB");
    unsetenv("CHKMEM");
    std::filesystem::remove_all(dir);
  }
  std::vector<uint8_t> Store(ImageStore& store, uint32_t offset, uint32_t length) {
    // Moves refuse odd lengths, so the copy is rounded up to even and the surplus byte cut off:
    // 777 bytes are fetched as 778. The two spare bytes give the rounded copy room.
    std::vector<uint8_t> bytes(length + 2);
    store.CopyFrom(offset, bytes.data(), (length + 1) & ~1u);
    bytes.resize(length);
    return bytes;
  }
  std::vector<uint8_t> File(uint32_t from, uint32_t length) {
    return {contents.begin() + from, contents.begin() + from + length};
  }

  std::string dir, file;
  std::vector<uint8_t> contents;
  RecordingUi ui;
};

TEST_F(ImageStoreTest, CapacityHoldsBack5KbAndCounts1020BytesAKb) {
  ImageStore store(ui);
  store.Open();
  // (1005 - 5) x 1020 = 1020000.
  EXPECT_EQ(store.capacity(), 1020000u);
  // The block is the whole largest free block: 1005 x 1024 bytes.
  uint8_t word[2];
  // The fields are length, source handle and offset, then destination handle and offset; handle 0
  // marks an ordinary memory address. 1029118 is the block's last word, and the next move starts
  // exactly at its end.
  EXPECT_EQ(store.Move({2, store.handle(), 1029118, 0, pc::xms::Address(word)}), 0);
  EXPECT_EQ(store.Move({2, store.handle(), 1029120, 0, pc::xms::Address(word)}),
            pc::xms::kInvalidLength);
  uint16_t largest = 0, total = 0;
  EXPECT_EQ(pc::xms::QueryFree(largest, total), pc::xms::kAllAllocated);
  store.Close();
  EXPECT_EQ(pc::xms::QueryFree(largest, total), 0);
  EXPECT_EQ(largest, 1005);
}

TEST_F(ImageStoreTest, FillsReadTheFileAndCarryTheLeftoverBehindIt) {
  ImageStore store(ui);
  store.Open();
  bool firstFill = true;
  uint32_t end = 0;

  // First fill: nothing carried over, whatever the keep length says; a
  // count beyond one 64000-byte chunk ends with a shorter read.
  store.SetRefillPosition(100000);
  // 150001 bytes take reads of 64000, 64000 and 22001.
  EXPECT_EQ(store.FillWindow(file, 150001, 0, 0, 500, end, firstFill), 150001u);
  EXPECT_FALSE(firstFill);
  EXPECT_EQ(end, 150001u);
  EXPECT_EQ(Store(store, 0, 150001), File(100000, 150001));
  // The low byte comes first, and store offset 1000 is file offset 100000 + 1000.
  EXPECT_EQ(store.ReadWord(1000), contents[101000] | (contents[101001] << 8));

  // Refill in front, keeping an odd leftover: the odd count's extra byte
  // is overwritten by the carried-over bytes.
  store.SetRefillPosition(90001);
  // The leftover is the first 777 bytes of the old window, the very place the new bytes go, so it
  // must be copied out before they land. It ends up at 9999, making the end 10776.
  EXPECT_EQ(store.FillWindow(file, 9999, 0, 0, 777, end, firstFill), 9999u);
  EXPECT_EQ(end, 9999u + 777);
  EXPECT_EQ(Store(store, 0, 9999), File(90001, 9999));
  EXPECT_EQ(Store(store, 9999, 777), File(100000, 777));

  // Count 0 only carries the leftover back into place.
  EXPECT_EQ(store.FillWindow(file, 0, 0, 0, 301, end, firstFill), 0u);
  EXPECT_EQ(end, 301u);
  EXPECT_EQ(Store(store, 0, 301), File(90001, 301));

  // A file ending before the count: the fill ends there.
  store.SetRefillPosition(299990);
  // Only 300000 - 299990 = 10 bytes remain, and both the result and the end report that, not the
  // count asked for.
  EXPECT_EQ(store.FillWindow(file, 64000, 0, 0, 0, end, firstFill), 10u);
  EXPECT_EQ(end, 10u);
  store.Close();
}

// Runs `body`, expecting it to end the program from the memory-failure
// screen, which first takes `ui` back to text and hands it its key; returns
// what the screen said.
std::string FailureScreen(RecordingUi& ui, const std::function<void()>& body) {
  // One recorder serves many calls, so it is cleared for the checks below to see this call alone.
  ui.lastKey = 0;
  ui.textScreens = 0;
  std::string error;
  EXPECT_TRUE(pc::input::LoadScript("type k\n", error)) << error;
  ::testing::internal::CaptureStdout();
  int code = pc::dos::RunProgram([&] {
    body();
    // Reached only when the body returns normally, which the exit status check then reports.
    return -1;
  });
  fflush(stdout);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, kExitMemoryFailure);
  EXPECT_EQ(ui.textScreens, 1);
  EXPECT_EQ(ui.lastKey, 'k');
  return out;
}

// The bytes read in place are those a move brings out.
TEST_F(ImageStoreTest, BytesInPlaceAreTheFilledWindow) {
  ImageStore store(ui);
  store.Open();
  uint32_t end = 0;
  bool firstFill = true;
  store.SetRefillPosition(1000);
  // The window starts at offset 6, so the end is 6 + 250001 = 250007.
  ASSERT_EQ(store.FillWindow(file, 250001, 6, 0, 0, end, firstFill), 250001u);
  ASSERT_EQ(end, 250007u);
  // The pointer leads into the store's own block, so it is used before Close. An odd length is
  // accepted here, unlike in a move.
  const uint8_t* bytes = store.Bytes(6, 250001);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 250001), File(1000, 250001));
  EXPECT_EQ(Store(store, 6, 250001), File(1000, 250001));
  store.Close();
}

TEST_F(ImageStoreTest, EveryDriverErrorReachesTheFailureScreen) {
  uint8_t local[8] = {};
  const uintptr_t p = pc::xms::Address(local);
  struct Case {
    const char* what;
    std::function<void(ImageStore&)> provoke;
    std::string reason;
  };
  const Case cases[] = {
      {"nothing left",
       [](ImageStore& store) {
         // Taking all 1005 KB first leaves Open nothing to allocate.
         uint16_t h;
         pc::xms::Allocate(1005, h);
         store.Open();
       },
       "all extended memory is allocated"},
      {"bad source handle",
       [&](ImageStore& store) {
         // Move only returns its status; Check turns it into the failure screen. CopyFrom and
         // CopyTo get there by themselves.
         store.Check(store.Move({2, 7, 0, 0, p}));
       },
       "SourceHandle is invalid"},
      {"bad source offset", [&](ImageStore& store) { store.CopyFrom(2000000, local, 2); },
       "SourcePtr is invalid"},
      {"bad destination handle",
       [&](ImageStore& store) {
         store.Check(store.Move({2, 0, p, 7, 0}));
       },
       "DestHandle is invalid"},
      {"bad destination offset", [&](ImageStore& store) { store.CopyTo(local, 2000000, 2); },
       "DestPtr is invalid"},
      {"odd length", [&](ImageStore& store) { store.CopyFrom(0, local, 3); },
       "BlockLen is invalid"},
      {"in place beyond the block", [](ImageStore& store) { store.Bytes(2000000, 2); },
       "SourcePtr is invalid"},
      {"in place past the block's end", [](ImageStore& store) { store.Bytes(1005 * 1024 - 2, 4); },
       "BlockLen is invalid"},
      {"overlap",
       [](ImageStore& store) {
         // Bytes 0 to 99 would go to 10 to 109 of the same block.
         store.Check(store.Move({100, store.handle(), 0, store.handle(), 10}));
       },
       "SourcePtr and DestPtr contain an invalid overlap"},
      {"not implemented", [](ImageStore& store) { store.Check(0x80); },
       "the function is not implemented"},
      {"VDISK", [](ImageStore& store) { store.Check(0x81); }, "a VDISK device is detected"},
      {"A20", [](ImageStore& store) { store.Check(0x82); }, "an A20 error occurs"},
      {"parity", [](ImageStore& store) { store.Check(0xA9); }, "a memory parity error occurs"},
      {"a code without a text", [](ImageStore& store) { store.Check(0xA1); },
       "the driver reports error A1h"},
  };
  // With CHKMEM set to ON the reason appears a second time, on a line of its own.
  for (const char* chkmem : {"OFF", "ON"}) {
    setenv("CHKMEM", chkmem, 1);
    for (const Case& c : cases) {
      UseXms("1005");
      ImageStore store(ui);
      // In the first case Open is itself the failing call, so it has to run inside FailureScreen.
      if (std::string(c.what) != "nothing left") store.Open();
      std::string screen = FailureScreen(ui, [&] { c.provoke(store); });
      std::string line = "Memory failure on host computer: " + c.reason + "\n";
      EXPECT_NE(screen.find(std::string(chkmem) == "ON" ? line + c.reason + "\n" : line),
                std::string::npos)
          << c.what << ": " << screen;
      // The store was freed on the way out.
      uint16_t largest = 0, total = 0;
      pc::xms::QueryFree(largest, total);
      // In the first case the memory is held by the test's own allocation, not the store, so none
      // comes free.
      EXPECT_EQ(largest, std::string(c.what) == "nothing left" ? 0 : 1005) << c.what;
    }
  }
}

TEST_F(ImageStoreTest, NoDriverAndTooLittleMemoryAreRefusedOnTheFailureScreen) {
  UseXms("0");
  ImageStore withoutDriver(ui);
  EXPECT_NE(FailureScreen(ui, [&] { withoutDriver.Open(); }).find("no XMS driver is installed"),
            std::string::npos);
  UseXms("5");
  ImageStore tooSmall(ui);
  EXPECT_NE(
      FailureScreen(ui, [&] { tooSmall.Open(); }).find("less than 6 KB of extended memory is free"),
      std::string::npos);
  // One KB above the 5 held back is the least that opens: (6 - 5) x 1020 = 1020.
  UseXms("6");
  ImageStore smallest(ui);
  smallest.Open();
  EXPECT_EQ(smallest.capacity(), 1020u);
  smallest.Close();
}

}  // namespace
}  // namespace imgconv::testing
