/*
 * Drives the DOS file calls against real files and checks both the status and the values handed
 * back. The fixture makes files on the host, the tests reach them through C: paths, and some
 * results are then read back from the host side, past the DOS layer. Handles come from Open or
 * Create and stay valid until Close, so the tests pair these calls. Later tests lend a host
 * descriptor under a name with HostFileLoan, which holds for the scope of the loan object.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/tests/dos_fixture.h"

namespace {

using namespace pc::dos;

class FileTest : public ScratchDrive {};

TEST_F(FileTest, OpenErrorsAreDosNumbers) {
  MakeFile("DATA/FILE.BIN");
  MakeDirectory("DATA/SUB");
  struct Case {
    const char* dosPath;
    int status;
  };
  // A missing last name gives kFileNotFound, while a missing or unusable directory before it gives
  // kPathNotFound. The second row shows that case does not matter in a DOS path.
  const Case cases[] = {
      {"C:\\DATA\\FILE.BIN", kOk},
      {"C:\\data\\file.bin", kOk},
      {"C:\\DATA\\MISSING.BIN", kFileNotFound},
      {"C:\\NODIR\\FILE.BIN", kPathNotFound},
      {"C:\\DATA\\FILE.BIN\\X", kPathNotFound},  // a file used as a directory
      {"C:\\DATA\\SUB", kAccessDenied},          // a directory is not a file
      {"E:\\FILE.BIN", kInvalidDrive},
      {"D:\\FILE.BIN", kPathNotFound},  // mapped to a directory that is not there
  };
  for (const Case& c : cases) {
    Handle handle = -1;
    EXPECT_EQ(Open(c.dosPath, Access::kRead, handle), c.status) << c.dosPath;
    // Only a successful Open leaves a handle to give back.
    if (c.status == kOk) {
      EXPECT_EQ(Close(handle), kOk);
    }
  }
}

TEST_F(FileTest, WritesReadsSeeksWithinThirtyTwoBits) {
  Handle handle;
  ASSERT_EQ(Create("C:\\OUT.6RN", handle), kOk);
  uint32_t count = 0;
  EXPECT_EQ(Write(handle, "abcdef", 6, count), kOk);
  EXPECT_EQ(count, 6u);
  uint32_t size = 0, position = 0;
  EXPECT_EQ(FileSize(handle, size), kOk);
  EXPECT_EQ(size, 6u);
  // Offsets from the end are signed: 6 - 4 = 2, which leaves the four bytes "cdef" to read.
  EXPECT_EQ(Seek(handle, -4, SeekFrom::kEnd, position), kOk);
  EXPECT_EQ(position, 2u);
  char buffer[10] = {};
  EXPECT_EQ(Read(handle, buffer, sizeof buffer, count), kOk);  // a short read at the end
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::string(buffer, count), "cdef");
  // Reading at the end is no error: the status stays kOk and a count of 0 is the only sign.
  EXPECT_EQ(Read(handle, buffer, sizeof buffer, count), kOk);
  EXPECT_EQ(count, 0u);
  // 6 - 7 would be position -1.
  EXPECT_EQ(Seek(handle, -7, SeekFrom::kEnd, position), kSeekError);  // before the start
  EXPECT_EQ(Seek(handle, 0, SeekFrom::kCurrent, position), kOk);
  EXPECT_EQ(position, 6u);  // a refused seek moves nothing
  EXPECT_EQ(Close(handle), kOk);

  ASSERT_EQ(Create("c:\\out.6rn", handle), kOk);  // truncates the same file
  EXPECT_EQ(FileSize(handle, size), kOk);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(Close(handle), kOk);
}

TEST_F(FileTest, HandleMisuseIsRefused) {
  MakeFile("IN.TGA", "data");
  Handle handle;
  ASSERT_EQ(Open("C:\\IN.TGA", Access::kRead, handle), kOk);
  // Starts at a value no call here would give, so the 0 below proves that the refused write set
  // it.
  uint32_t count = 99;
  EXPECT_EQ(Write(handle, "x", 1, count), kAccessDenied);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Close(handle), kOk);
  char byte;
  uint32_t position, size;
  // The variable still holds the old number, so these calls use a handle that is already closed.
  EXPECT_EQ(Close(handle), kInvalidHandle);
  EXPECT_EQ(Read(handle, &byte, 1, count), kInvalidHandle);
  EXPECT_EQ(Seek(handle, 0, SeekFrom::kStart, position), kInvalidHandle);
  EXPECT_EQ(FileSize(handle, size), kInvalidHandle);
  // The standard numbers are refused here just like a negative number and one far above the
  // handles in use.
  for (Handle standard : {0, 1, 2, -1, 1000}) {
    EXPECT_EQ(Write(standard, "x", 1, count), kInvalidHandle) << standard;
  }

  ASSERT_EQ(Open("C:\\IN.TGA", Access::kWrite, handle), kOk);
  EXPECT_EQ(Read(handle, &byte, 1, count), kAccessDenied);
  EXPECT_EQ(Close(handle), kOk);
}

TEST_F(FileTest, OnlyARegularFileIsNoDevice) {
  MakeFile("IN.TGA", "data");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  HostFileLoan pipeLoan("pipe", pipeEnds[1]), nullLoan("null", null);
  for (const auto& [dosPath, device] : {std::pair{"C:\\IN.TGA", false}, {"pipe", true}, {"null", true}}) {
    Handle handle;
    ASSERT_EQ(Open(dosPath, Access::kWrite, handle), kOk) << dosPath;
    // Starts as the wrong answer, so a call that left it untouched would fail the next check.
    bool isDevice = !device;
    EXPECT_EQ(IsDevice(handle, isDevice), kOk) << dosPath;
    EXPECT_EQ(isDevice, device) << dosPath;
    EXPECT_EQ(Close(handle), kOk);
    EXPECT_EQ(IsDevice(handle, isDevice), kInvalidHandle) << dosPath;
  }
  for (int fd : {pipeEnds[0], pipeEnds[1], null}) close(fd);
}

TEST_F(FileTest, ReadOnlyFilesAndDirectoriesRefuseChanges) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes any file";
  MakeFile("LOCKED.TGA");
  // Without write permission, both opening for writing and emptying through Create must be
  // refused.
  chmod(Host("LOCKED.TGA").c_str(), 0444);
  Handle handle;
  EXPECT_EQ(Open("C:\\LOCKED.TGA", Access::kReadWrite, handle), kAccessDenied);
  EXPECT_EQ(Create("C:\\LOCKED.TGA", handle), kAccessDenied);
}

TEST_F(FileTest, DeleteReportsWhatIsMissing) {
  MakeFile("OLD.6RN");
  MakeDirectory("DIR");
  EXPECT_EQ(Delete("c:\\old.6rn"), kOk);
  EXPECT_FALSE(std::filesystem::exists(Host("OLD.6RN")));
  EXPECT_EQ(Delete("C:\\OLD.6RN"), kFileNotFound);
  EXPECT_EQ(Delete("C:\\NODIR\\OLD.6RN"), kPathNotFound);
  EXPECT_EQ(Delete("C:\\DIR"), kAccessDenied);
  EXPECT_TRUE(std::filesystem::exists(Host("DIR")));
  ASSERT_EQ(mkfifo(Host("PIPE").c_str(), 0600), 0);  // stands for a device too
  EXPECT_EQ(Delete("C:\\PIPE"), kAccessDenied);
  EXPECT_TRUE(std::filesystem::exists(Host("PIPE")));
  EXPECT_EQ(Delete("Q:\\OLD.6RN"), kInvalidDrive);
}

TEST_F(FileTest, HandlesAreReusedAfterClose) {
  MakeFile("A");
  std::vector<Handle> handles(50);
  for (Handle& handle : handles) ASSERT_EQ(Open("C:\\A", Access::kRead, handle), kOk);
  for (Handle handle : handles) EXPECT_EQ(Close(handle), kOk);
  Handle again;
  ASSERT_EQ(Open("C:\\A", Access::kRead, again), kOk);
  // The handles were closed from first to last, so getting the first one back shows that the most
  // recently closed number is not the one reused.
  EXPECT_EQ(again, handles.front());
  EXPECT_GE(again, 5);  // 0 to 4 are the standard devices
  EXPECT_EQ(Close(again), kOk);
}

// Reads the bytes as the host sees them. A file that cannot be opened gives an empty string, not
// an error.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A lent descriptor is used from its start under exactly its name, emptied
// by Create when it is a file, never deleted; the name is an ordinary DOS
// path again once the loan ends.
TEST_F(FileTest, ALentHostFileIsUsedUnderItsNameAlone) {
  MakeFile("LENT.BIN", "abcdef");
  MakeFile("OTHER.BIN", "other");
  const int fd = open(Host("LENT.BIN").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Moves the descriptor off the start, so reading all of "abcdef" below shows that Open rewinds
  // it; otherwise only "def" would come.
  ASSERT_EQ(lseek(fd, 3, SEEK_SET), 3);
  char bytes[8] = {};
  uint32_t count = 0;
  Handle handle = -1;
  {
    const HostFileLoan loan("C:\\OTHER.BIN", fd);
    ASSERT_EQ(Open("C:\\OTHER.BIN", Access::kRead, handle), kOk);
    EXPECT_EQ(Read(handle, bytes, 6, count), kOk);
    EXPECT_EQ(std::string(bytes, count), "abcdef");
    EXPECT_EQ(Close(handle), kOk);
    EXPECT_EQ(Open("c:\\other.bin", Access::kRead, handle), kOk);  // another name: the file
    EXPECT_EQ(Read(handle, bytes, 6, count), kOk);
    EXPECT_EQ(std::string(bytes, count), "other");
    EXPECT_EQ(Close(handle), kOk);
    EXPECT_EQ(Delete("C:\\OTHER.BIN"), kAccessDenied);
    // The lent descriptor still works after the earlier Close, which ended only the handle.
    ASSERT_EQ(Create("C:\\OTHER.BIN", handle), kOk);
    EXPECT_EQ(Write(handle, "xy", 2, count), kOk);
    EXPECT_EQ(Close(handle), kOk);
  }
  // Just "xy", with no "cdef" left behind it, shows that Create emptied the lent file.
  EXPECT_EQ(ReadHostFile(Host("LENT.BIN")), "xy");
  EXPECT_EQ(ReadHostFile(Host("OTHER.BIN")), "other");
  EXPECT_EQ(Delete("C:\\OTHER.BIN"), kOk);
  close(fd);
}

TEST_F(FileTest, AWriteStopsAtFourGigabytes) {
  Handle handle;
  ASSERT_EQ(Create("C:\\BIG.BIN", handle), kOk);
  uint32_t count = 0, position = 0;
  // One signed 32-bit offset reaches only 0x7FFFFFFF, so two seeks are added: 0x7FFFFFFF +
  // 0x7FFFFFFE = 0xFFFFFFFD.
  ASSERT_EQ(Seek(handle, int32_t(0x7FFFFFFF), SeekFrom::kStart, position), kOk);
  ASSERT_EQ(Seek(handle, int32_t(0x7FFFFFFE), SeekFrom::kCurrent, position), kOk);
  EXPECT_EQ(position, 0xFFFFFFFDu);
  EXPECT_EQ(Write(handle, "ab", 2, count), kOk);  // up to the last position
  // The two bytes moved the position to 0xFFFFFFFF, the highest a uint32_t holds, so not even one
  // more byte fits.
  EXPECT_EQ(Write(handle, "c", 1, count), kDiskWriteError);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Close(handle), kOk);
}

TEST_F(FileTest, HandlesOfOneLentFileShareTheirPosition) {
  MakeFile("LENT.BIN", "");
  const int fd = open(Host("LENT.BIN").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  uint32_t count = 0, position = 0;
  Handle first = -1, second = -1;
  {
    const HostFileLoan loan("C:\\OUT.BIN", fd);
    ASSERT_EQ(Open("C:\\OUT.BIN", Access::kReadWrite, first), kOk);
    ASSERT_EQ(Seek(first, int32_t(0x7FFFFFFF), SeekFrom::kStart, position), kOk);
    // Leaves the position at 0xFFFFFFFE. If each handle kept its own, the write through first
    // below would start there, and its two bytes would pass the 32-bit limit.
    ASSERT_EQ(Seek(first, int32_t(0x7FFFFFFF), SeekFrom::kCurrent, position), kOk);
    // Opening the name again starts the shared position from the file's start.
    ASSERT_EQ(Open("C:\\OUT.BIN", Access::kReadWrite, second), kOk);
    EXPECT_EQ(Write(second, "ab", 2, count), kOk);
    // Continues at 2, where the write through second stopped, so the position ends at 4 and the
    // file reads "abcd".
    EXPECT_EQ(Write(first, "cd", 2, count), kOk);
    EXPECT_EQ(Seek(second, 0, SeekFrom::kCurrent, position), kOk);
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(Close(first), kOk);
    EXPECT_EQ(Close(second), kOk);
  }
  EXPECT_EQ(ReadHostFile(Host("LENT.BIN")), "abcd");
  close(fd);
}

}  // namespace
