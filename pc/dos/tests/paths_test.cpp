/*
 * Checks how DOS paths become host paths, using the scratch drive, other PC_DRIVES values and
 * changes of the working directory. HostPath picks the drive, resolves ".." by name and finds each
 * component without regard to case, and CurrentDirectory goes the opposite way. The drive table
 * and the working directory are both state of the whole process, so the tests that change them put
 * them back. Environment lookup is tested here too.
 */
#include <unistd.h>

#include "pc/dos/dos.h"
#include "pc/dos/tests/dos_fixture.h"

namespace {

using pc::dos::HostPath;

class PathTest : public ScratchDrive {};

TEST_F(PathTest, MapsDrivesSeparatorsAndCase) {
  MakeFile("IMAGES/PIC.TGA");
  MakeFile("images2/lower.txt");
  struct Case {
    const char* dosPath;
    const char* hostRelative;  // under the drive root
  };
  const Case cases[] = {
      {"C:\\IMAGES\\PIC.TGA", "IMAGES/PIC.TGA"},
      {"c:\\images\\pic.tga", "IMAGES/PIC.TGA"},  // each component found without case
      {"C:\\Images\\Pic.Tga", "IMAGES/PIC.TGA"},
      {"C:\\IMAGES2\\LOWER.TXT", "images2/lower.txt"},  // lower-case files from a DOS name
      {"C:\\IMAGES\\NEW.TGA", "IMAGES/NEW.TGA"},        // a missing file keeps its name
      {"C:\\images\\NEW\\DEEP.TGA", "IMAGES/NEW/DEEP.TGA"},
      {"C:\\IMAGES\\\\PIC.TGA", "IMAGES/PIC.TGA"},  // doubled separators
      {"C:/IMAGES/PIC.TGA", "IMAGES/PIC.TGA"},
      {"C:\\", ""},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(HostPath(c.dosPath, host), pc::dos::kOk) << c.dosPath;
    // An empty hostRelative means the drive root itself, which is expected without a trailing
    // slash.
    std::string expected = root_.string() + (*c.hostRelative ? "/" : "") + c.hostRelative;
    EXPECT_EQ(host, expected) << c.dosPath;
  }
}

TEST_F(PathTest, UnmappedDriveIsInvalid) {
  // The preset text shows that a failed translation leaves the caller's string alone.
  std::string host = "unchanged";
  EXPECT_EQ(HostPath("E:\\X.TGA", host), pc::dos::kInvalidDrive);
  EXPECT_EQ(host, "unchanged");
  // Removing the variable in mid-run must unmap C: as well, so the mapping has to follow the
  // current environment.
  unsetenv("PC_DRIVES");
  EXPECT_EQ(HostPath("C:\\X.TGA", host), pc::dos::kInvalidDrive);
}

TEST_F(PathTest, AnUnmappedDriveIsNamedOnceOnStandardError) {
  std::string host;
  testing::internal::CaptureStderr();
  EXPECT_EQ(HostPath("Y:\\X.TGA", host), pc::dos::kInvalidDrive);
  EXPECT_EQ(HostPath("y:\\OTHER\\Y.TGA", host), pc::dos::kInvalidDrive);
  EXPECT_EQ(HostPath("C:\\X.TGA", host), pc::dos::kOk);
  // The whole captured text is compared, so a second message for the lower-case "y:" or one for
  // the mapped C: would fail the test.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "drive Y: is not mapped: set PC_DRIVES\n");
}

TEST_F(PathTest, RelativeAndRootedPathsFollowTheCurrentDirectory) {
  MakeFile("WORK/USRFL.ZEL");
  // The working directory belongs to the process, so it is saved here and restored before the
  // scratch directory is deleted.
  std::string previous = std::filesystem::current_path();
  ASSERT_EQ(chdir(Host("WORK").c_str()), 0);
  std::string host;
  EXPECT_EQ(HostPath("usrfl.zel", host), pc::dos::kOk);
  // Without a drive letter or a leading separator the result stays relative and only the case is
  // corrected; the other forms below give absolute paths.
  EXPECT_EQ(host, "USRFL.ZEL");
  EXPECT_EQ(HostPath("C:usrfl.zel", host), pc::dos::kOk);  // the drive's current directory
  EXPECT_EQ(host, Host("WORK/USRFL.ZEL"));
  EXPECT_EQ(HostPath("\\work\\usrfl.zel", host), pc::dos::kOk);  // root of the current drive
  EXPECT_EQ(host, Host("WORK/USRFL.ZEL"));
  EXPECT_EQ(pc::dos::CurrentDirectory(), "C:\\WORK");
  // The suite's start directory + "\usrfl.zel" finds the file again.
  EXPECT_EQ(HostPath(pc::dos::CurrentDirectory() + "\\usrfl.zel", host), pc::dos::kOk);
  EXPECT_EQ(host, Host("WORK/USRFL.ZEL"));
  ASSERT_EQ(chdir(previous.c_str()), 0);
}

TEST_F(PathTest, CurrentDirectoryOffEveryDriveIsTheHostPath) {
  unsetenv("PC_DRIVES");
  std::string previous = std::filesystem::current_path();
  MakeDirectory("a");
  ASSERT_EQ(chdir(Host("a").c_str()), 0);
  // With no drive mapped, the DOS form is the host path with its slashes turned round: /tmp/x/a
  // would be \tmp\x\a. HostPath must accept that form and lead back to the same place.
  std::string dosForm = pc::dos::CurrentDirectory();
  std::string expected = Host("a");
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(dosForm, expected);
  std::string host;
  EXPECT_EQ(HostPath(dosForm + "\\x", host), pc::dos::kOk);
  EXPECT_EQ(host, Host("a/x"));
  ASSERT_EQ(chdir(previous.c_str()), 0);
}

TEST(EnvironmentTest, FindsNamesInAnyCase) {
  setenv("KorvTestVar", "svga24", 1);
  EXPECT_EQ(pc::dos::GetEnv("KORVTESTVAR"), "svga24");
  EXPECT_EQ(pc::dos::GetEnv("KorvTestVar"), "svga24");
  unsetenv("KorvTestVar");
  // A name that is not set gives nullopt, not an empty string.
  EXPECT_EQ(pc::dos::GetEnv("KORVTESTVAR"), std::nullopt);
}

}  // namespace

namespace {

// Lets its tests change the working directory freely. TearDown has to go back to the old directory
// before the base class deletes the scratch tree, or the process would be left in a directory that
// no longer exists.
class ClimbTest : public ScratchDrive {
 protected:
  void SetUp() override {
    ScratchDrive::SetUp();
    previous_ = std::filesystem::current_path();
    MakeFile("A/SUB/X");
    MakeFile("B");
  }
  void TearDown() override {
    EXPECT_EQ(chdir(previous_.c_str()), 0);
    ScratchDrive::TearDown();
  }
  std::string previous_;
};

// ".." never leaves the drive's folder, whatever the working directory.
TEST_F(ClimbTest, DotDotStopsAtTheDriveRoot) {
  struct Case {
    const char* cwd;  // under the drive root; nullptr: off every drive (/)
    const char* dosPath;
    const char* expected;  // under the drive root, or an absolute host path
  };
  // A ".." at the root is dropped. In C:\A\SUB\..\..\..\ESCAPE.FNT the depth goes 1, 2, 1, 0 and
  // stays 0, so the file lands directly under the root.
  const Case cases[] = {
      {nullptr, "C:\\..", ""},
      {nullptr, "C:\\..\\..\\B", "B"},
      {nullptr, "C:\\A\\..\\..\\B", "B"},
      {nullptr, "C:\\A\\SUB\\..\\..\\..\\ESCAPE.FNT", "ESCAPE.FNT"},
      {nullptr, "C:..\\X", "X"},  // current directory off the drive: from its root
      {"A/SUB", "C:..\\..\\..\\X", "X"},
      {"A/SUB", "C:..\\SUB\\X", "A/SUB/X"},
      {"A/SUB", "..\\..\\..\\..\\B", "B"},  // relative on the drive
      {"A/SUB", "\\X", "X"},                // root of the current drive
      {"A/SUB", "\\..\\B", "B"},
      {nullptr, "\\..\\tmp", "/tmp"},  // no current drive: the host root
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chdir(c.cwd ? Host(c.cwd).c_str() : "/"), 0);
    std::string host;
    ASSERT_EQ(HostPath(c.dosPath, host), pc::dos::kOk) << c.dosPath;
    // The expected text has three forms: a leading slash marks an absolute host path, other text
    // lies under the drive root, and an empty string is the root itself.
    std::string expected = c.expected[0] == '/' ? std::string(c.expected)
                           : *c.expected        ? Host(c.expected)
                                                : root_.string();
    EXPECT_EQ(host, expected) << c.dosPath << " from " << (c.cwd ? c.cwd : "/");
  }
}

TEST_F(ClimbTest, HostRelativePathsOffEveryDriveClimbAsGiven) {
  ASSERT_EQ(chdir(Host("A/SUB").c_str()), 0);
  unsetenv("PC_DRIVES");
  std::string host;
  // Off every drive there is no root to stop at, so both steps up are kept. They lead from A/SUB
  // to the scratch root, where "b" is found as "B".
  ASSERT_EQ(HostPath("..\\..\\b", host), pc::dos::kOk);
  EXPECT_EQ(host, "../../B");
  // The first ".." cancels "x" by name, although no such directory exists; the second one stays
  // and leads to A, which holds SUB.
  ASSERT_EQ(HostPath("x\\..\\..\\SUB", host), pc::dos::kOk);
  EXPECT_EQ(host, "../SUB");
}

TEST_F(ClimbTest, LinksInsideTheDriveAreFollowed) {
  // The link leads out of the drive. If the host resolved "..", OUT/.. would be the parent of /tmp
  // and not the drive root.
  std::filesystem::create_directory_symlink("/tmp", root_ / "OUT");
  std::string host;
  ASSERT_EQ(HostPath("C:\\out\\..\\..\\B", host), pc::dos::kOk);
  EXPECT_EQ(host, Host("B"));  // ".." by name: back in the drive
  // The link keeps its own name in the result and is not replaced by its target.
  ASSERT_EQ(HostPath("C:\\OUT\\x", host), pc::dos::kOk);
  EXPECT_EQ(host, Host("OUT/x"));
}

TEST(DriveTableTest, MalformedEntriesAreNamedAndLeftOut) {
  // "C" has no equals sign, "CC" is more than one letter and "junk" is neither; the bad "C" must
  // not block the good C= entry after it. For D the first entry wins, even though its letter is in
  // lower case.
  setenv("PC_DRIVES", "C;CC=/x;C=/srv/c;d=/srv/d;;junk;D=/srv/other;", 1);
  testing::internal::CaptureStderr();
  std::string host;
  EXPECT_EQ(HostPath("C:\\X", host), pc::dos::kOk);
  EXPECT_EQ(host, "/srv/c/X");
  EXPECT_EQ(HostPath("D:\\X", host), pc::dos::kOk);
  EXPECT_EQ(host, "/srv/d/X");
  std::string said = testing::internal::GetCapturedStderr();
  unsetenv("PC_DRIVES");
  EXPECT_NE(said.find("PC_DRIVES: \"C\" ignored"), std::string::npos) << said;
  EXPECT_NE(said.find("\"CC=/x\" ignored"), std::string::npos) << said;
  EXPECT_NE(said.find("\"junk\" ignored"), std::string::npos) << said;
  EXPECT_NE(said.find("\"D=/srv/other\" ignored (drive D is mapped earlier to /srv/d)"),
            std::string::npos)
      << said;
  // Said once, not at every path.
  EXPECT_EQ(said.find("\"junk\""), said.rfind("\"junk\"")) << said;
}

}  // namespace
