/*
 * Tests reading text files line by line through TextFile, then changing directory by DOS path. The
 * cases cover line ends, the Ctrl-Z end mark, overlong lines and files too large to read whole.
 */
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/tests/dos_fixture.h"

namespace {

using namespace pc::dos;

class TextFileTest : public ScratchDrive {
 protected:
  // Reads until ReadLine returns false; longest is the number of characters kept of each line.
  std::vector<std::string> Lines(const std::string& dosPath, size_t longest = 255) {
    TextFile file;
    EXPECT_EQ(file.Open(dosPath), kOk);
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadLine(line, longest)) lines.push_back(line);
    return lines;
  }
};

TEST_F(TextFileTest, LinesEndAtLineFeedsCarriageReturnsGoAndCtrlZEndsTheFile) {
  MakeFile("A.TXT", "one\r\ntwo\n\nlast without end");
  EXPECT_EQ(Lines("C:\\a.txt"), (std::vector<std::string>{"one", "two", "", "last without end"}));
  // The literal is split because "a" and "f" are hex digits and would otherwise become part of the
  // \x1A escape.
  MakeFile("B.TXT",
           "kept\r\n\x1A"
           "after the end\n");
  EXPECT_EQ(Lines("C:\\B.TXT"), std::vector<std::string>{"kept"});
}

TEST_F(TextFileTest, LongLinesAreCutAndTheRestPassedOver) {
  MakeFile("LONG.TXT", std::string(600, 'x') + "\nnext\n");
  // The 345 characters beyond the limit are dropped and do not come back as further lines.
  EXPECT_EQ(Lines("C:\\LONG.TXT", 255), (std::vector<std::string>{std::string(255, 'x'), "next"}));
}

TEST_F(TextFileTest, AHugeFileWithoutLineEndsEndsAfterItsLimitAndDevicesAreRefused) {
  MakeFile("HUGE.TXT", "");
  // Growing the file by its size alone avoids writing the data.
  std::filesystem::resize_file(Host("HUGE.TXT"), 2 * kTextFileLimit);  // zeros, no line end
  TextFile file;
  ASSERT_EQ(file.Open("C:\\HUGE.TXT"), kOk);
  std::string line;
  int lines = 0;
  while (file.ReadLine(line)) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(TextFile().Open("C:\\MISSING.TXT"), kFileNotFound);
  // This device would supply zeros without end, so it must be refused at Open.
  EXPECT_EQ(TextFile().Open("/dev/zero"), kAccessDenied);
}

TEST_F(TextFileTest, ChangeDirectoryFollowsDosPaths) {
  MakeDirectory("WORK/SUB");
  // Saved so that the test can leave the scratch tree before it is deleted.
  const std::string before = std::filesystem::current_path();
  EXPECT_EQ(ChangeDirectory("C:\\work\\sub"), kOk);
  EXPECT_EQ(CurrentDirectory(), "C:\\WORK\\SUB");
  EXPECT_EQ(ChangeDirectory("C:\\NOWHERE"), kPathNotFound);
  EXPECT_EQ(ChangeDirectory("E:\\"), kInvalidDrive);
  ASSERT_EQ(chdir(before.c_str()), 0);
}

}  // namespace
