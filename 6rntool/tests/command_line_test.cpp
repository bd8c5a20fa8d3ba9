// The command line as a script sees it: usage errors exit 2 with the
// usage on standard error, --help prints it on standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "6rntool/tests/tool.h"
#include "codec/six_rn.h"

namespace sixrntool::testing {
namespace {

// Each test runs the tool in a new folder of its own, so relative names resolve there and a
// listing shows exactly what the run left behind.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { RemoveDir(dir); }
  std::string dir;
};

TEST_F(CommandLineTest, WrongArgumentsExitWithTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // None of the named files exist. Status 2 instead of the 1 of a missing input therefore shows
  // that the arguments are judged before a file is opened. The last two cases give each verb an
  // option that belongs to the other.
  const Case cases[] = {
      {{}, "6rntool: no command given\n"},
      {{"convert", "a", "b"}, "6rntool: unknown command 'convert'\n"},
      {{"encode", "a.tga"}, "6rntool: encode takes IN.tga|IN.png|IN.jpg OUT.6rn\n"},
      {{"decode", "a", "b", "c"}, "6rntool: decode takes IN.6rn OUT.tga\n"},
      {{"info"}, "6rntool: info takes FILE.6rn...\n"},
      {{"png", "a.6rn"}, "6rntool: png takes IN.6rn OUT.png\n"},
      {{"decode", "a", "b", "--plain"}, "6rntool: unknown option '--plain' for decode\n"},
      {{"encode", "--24", "a", "b"}, "6rntool: unknown option '--24' for encode\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    Outcome o = RunTool(dir, c.arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    // Only the start is compared, because the usage text follows the problem on the same stream.
    EXPECT_EQ(o.err.substr(0, c.problem.size()), c.problem);
    EXPECT_NE(o.err.find("Usage: 6rntool encode IN.tga|IN.png|IN.jpg OUT.6rn [--plain]\n"),
              std::string::npos);
  }
  EXPECT_TRUE(FolderNames(dir).empty());
}

TEST_F(CommandLineTest, HelpGoesToStandardOutput) {
  // The last case names a verb without its files: help is given all the same, not a usage error.
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"png", "--help"}}) {
    Outcome o = RunTool(dir, arguments);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(o.out.rfind("Usage: 6rntool encode IN.tga|IN.png|IN.jpg OUT.6rn [--plain]\n", 0), 0u);
    EXPECT_NE(o.out.find("Exit status: 0"), std::string::npos);
  }
}

// The same file by another name (a hard link, a symbolic link, another
// spelling of the path) is refused before anything is created.
TEST_F(CommandLineTest, AnInputIsNeverItsOwnOutput) {
  // One plain pixel: red 1, green 2, blue 3 and a fourth byte of 255.
  const Bytes picture = MakeSixRn(1, 1, korv::six_rn::kPlain, {1, 2, 3, 255});
  WriteFile(dir + "/pic.6rn", picture);
  ASSERT_EQ(link((dir + "/pic.6rn").c_str(), (dir + "/hard.tga").c_str()), 0);
  // The link's target is relative to the folder that holds the link, so the bare name is enough.
  std::filesystem::create_symlink("pic.6rn", dir + "/soft.tga");
  for (const char* output : {"pic.6rn", "./pic.6rn", "hard.tga", "soft.tga"}) {
    for (const char* command : {"decode", "png"}) {
      Outcome o = RunTool(dir, {command, "pic.6rn", output});
      // The command line itself is sound, so this is a refused file (1) and not a usage error (2).
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.err, "6rntool: " + std::string(output) +
                           ": is the input file as well; name another output\n");
      // Checked after every run, since opening the output for writing by any of these names would
      // have emptied the input.
      EXPECT_EQ(ReadFile(dir + "/pic.6rn"), picture);
      EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"hard.tga", "pic.6rn", "soft.tga"}));
    }
  }
}

TEST_F(CommandLineTest, FileNamesMayStartWithADashAfterTwoDashes) {
  WriteFile(dir + "/-pic.6rn", MakeSixRn(1, 1, korv::six_rn::kPlain, {1, 2, 3, 255}));
  // Both names come after the two dashes, so the output's leading dash is covered as well as the
  // input's.
  Outcome o = RunTool(dir, {"png", "--", "-pic.6rn", "-pic.png"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadPng(dir + "/-pic.png"), (Picture{1, 1, {{1, 2, 3}}}));
}

// The desktop's thumbnailer line, as a file manager fills it in for a
// picture whose name starts with a dash.
TEST_F(CommandLineTest, TheThumbnailerLineTakesAnyFileName) {
  std::ifstream entry(KORV_SOURCE_DIR "/desktop/korv-6rn.thumbnailer");
  std::string line;
  // The loop stops on the first matching line. If the file ends or cannot be opened, `line` holds
  // no match and the assertion below fails.
  while (std::getline(entry, line) && !line.starts_with("Exec=6rntool ")) {
  }
  ASSERT_TRUE(line.starts_with("Exec=6rntool ")) << "no Exec line";
  std::vector<std::string> words;
  std::istringstream rest(line.substr(std::string("Exec=6rntool ").size()));
  for (std::string word; rest >> word;) {
    // Only whole words are replaced, as the line is split at blanks: `%i` becomes `-pic.6rn`,
    // while a code inside a longer word would stay as it is. Both file names start with a dash, so
    // a line that let them be read as options would fail the run.
    words.push_back(word == "%s"   ? "128"
                    : word == "%i" ? "-pic.6rn"
                    : word == "%o" ? "-thumb.png"
                                   : word);
  }
  WriteFile(dir + "/-pic.6rn", MakeSixRn(1, 1, korv::six_rn::kPlain, {1, 2, 3, 255}));
  Outcome o = RunTool(dir, words);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadPng(dir + "/-thumb.png"), (Picture{1, 1, {{1, 2, 3}}}));
}

}  // namespace
}  // namespace sixrntool::testing
