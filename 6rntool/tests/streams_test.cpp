// 6rntool with standard streams and outputs that are not plain files: a
// closed standard output, pipes and FIFOs whose reader quits early, links
// to the program's own descriptors, a full standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "6rntool/tests/tool.h"
#include "codec/six_rn.h"

namespace sixrntool::testing {
namespace {

class StreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempDir();
    // 240 KB of TGA: more than a pipe holds, so a writer meets the reader's end.
    WriteFile(At("in.tga"), MakeTga(BandsAndNoise(300, 200, 7), 24));
    ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "pic.6rn"}).status, 0);
    ASSERT_EQ(RunTool(dir, {"decode", "pic.6rn", "expected.tga"}).status, 0);
  }
  void TearDown() override { RemoveDir(dir); }
  std::string At(const std::string& name) const { return dir + "/" + name; }
  // `script` run by the shell in the test's folder, with "$0" the tool.
  Outcome Shell(const std::string& script) {
    return RunTool(dir, {"-c", script, std::string(KORV_BIN) + "/6rntool"}, {}, "/bin/sh");
  }
  std::string dir;
};

// The output never lands on a closed standard output's descriptor: a named
// file is written as with the stream open, a link to the program's own
// standard output stays a link.
TEST_F(StreamsTest, AClosedStandardOutputTakesNothingOfTheOutput) {
  WriteFile(At("keep.tga"), {'o', 'l', 'd'});
  Outcome o = Shell("\"$0\" decode pic.6rn keep.tga >&-");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadFile(At("keep.tga")), ReadFile(At("expected.tga")));

  std::filesystem::create_symlink("/proc/self/fd/1", At("self"));
  std::filesystem::create_symlink("/dev/stdout", At("stdout"));
  for (const char* link : {"self", "stdout"}) {
    SCOPED_TRACE(link);
    o = Shell("\"$0\" decode pic.6rn " + std::string(link) + " >&-");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::is_symlink(At(link)));
    // With standard output open, the link leads the picture there.
    o = Shell("\"$0\" decode pic.6rn " + std::string(link) + " > piped.tga");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::is_symlink(At(link)));
    EXPECT_EQ(ReadFile(At("piped.tga")), ReadFile(At("expected.tga")));
  }
  struct stat info;
  ASSERT_EQ(lstat("/dev/stdout", &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A reader that quits early makes a write error: status 1, the output
// named, never a wait for ever (the run is bounded to tell).
TEST_F(StreamsTest, AReaderThatQuitsEndsTheRunWithStatusOne) {
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  const struct {
    std::string script, output;
  } cases[] = {
      {"{ timeout 20 \"$0\" decode pic.6rn /dev/stdout; echo $? > status; } | head -c1 >/dev/null",
       "/dev/stdout"},
      {"{ timeout 20 \"$0\" png pic.6rn /dev/stdout; echo $? > status; } | head -c1 >/dev/null",
       "/dev/stdout"},
      {"head -c1 fifo >/dev/null & timeout 20 \"$0\" decode pic.6rn fifo; echo $? > status; wait",
       "fifo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Outcome o = Shell(c.script);
    const Bytes status = ReadFile(At("status"));
    EXPECT_EQ(std::string(status.begin(), status.end()), "1\n");
    EXPECT_EQ(o.err, "6rntool: " + c.output + ": cannot be written: Broken pipe\n");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(At("fifo")));
}

TEST_F(StreamsTest, AFullStandardOutputIsStatusOne) {
  for (const char* command : {"info pic.6rn", "--help"}) {
    SCOPED_TRACE(command);
    Outcome o = Shell("\"$0\" " + std::string(command) + " >/dev/full");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "6rntool: standard output: cannot be written: disk full\n");
  }
}

// "-" is standard input or output in every verb: a pipeline gives the same
// files as named files do, also for the verbs that read from the end.
TEST_F(StreamsTest, ADashIsTheStandardStreamInEveryVerb) {
  ASSERT_EQ(RunTool(dir, {"png", "pic.6rn", "expected.png"}).status, 0);
  ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "plain.6rn", "--plain"}).status, 0);
  struct Case {
    std::string pipeline, made, expected;
  };
  const Case cases[] = {
      {"cat in.tga | \"$0\" encode - - | \"$0\" png - out.png", "out.png", "expected.png"},
      {"\"$0\" encode - - < in.tga > out.6rn", "out.6rn", "pic.6rn"},
      {"\"$0\" encode - - --plain < in.tga | cat > out.6rn", "out.6rn", "plain.6rn"},
      {"cat pic.6rn | \"$0\" decode - - | cat > out.tga", "out.tga", "expected.tga"},
      {"\"$0\" png pic.6rn - > out.png", "out.png", "expected.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pipeline);
    std::filesystem::remove(At(c.made));
    Outcome o = Shell(c.pipeline);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(At(c.made)), ReadFile(At(c.expected)));
  }
  Outcome o = Shell("\"$0\" info - < pic.6rn");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("-: width 300, height 200, encoded", 0), 0u) << o.out;
}

TEST_F(StreamsTest, AnEmptyOrEndlessStandardInputOrNoTemporaryFolderIsRefused) {
  Outcome o = Shell("printf '' | \"$0\" decode - out.tga");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("6rntool: -: malformed: the file has 0 bytes"), std::string::npos) << o.err;
  // A device is refused at once, as it is by name: an endless one is
  // never copied.
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    o = Shell("\"$0\" encode - out.6rn < " + std::string(device));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "6rntool: -: not a regular file\n");
  }
  // No temporary folder to copy standard input from a pipe to: said, not a
  // crash.
  o = Shell("cat in.tga | TMPDIR=/nonexistent \"$0\" encode - out.6rn");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("6rntool: -: no temporary file for standard input in /nonexistent"),
            std::string::npos)
      << o.err;
  EXPECT_FALSE(std::filesystem::exists(At("out.tga")));
  EXPECT_FALSE(std::filesystem::exists(At("out.6rn")));
}

}  // namespace
}  // namespace sixrntool::testing
