// Standard input that is hostile or unusual: a stream the verb never reads
// is refused from its first bytes (an endless one is never copied), a file
// the program cannot open again is read through the descriptor it was
// given, a file the shell already read part of starts where it stands, and
// an input too short for any picture is said to be so.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "6rntool/input_files.h"
#include "6rntool/tests/tool.h"
#include "codec/six_rn.h"

namespace sixrntool::testing {
namespace {

class StandardInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempDir();
    WriteFile(At("in.tga"), MakeTga(BandsAndNoise(40, 30, 5), 24));
    ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "pic.6rn"}).status, 0);
    ASSERT_EQ(RunTool(dir, {"decode", "pic.6rn", "expected.tga"}).status, 0);
    ASSERT_EQ(RunTool(dir, {"png", "pic.6rn", "pic.png"}).status, 0);
  }
  void TearDown() override { RemoveDir(dir); }
  std::string At(const std::string& name) const { return dir + "/" + name; }
  Outcome Shell(const std::string& script) {
    return RunTool(dir, {"-c", script, std::string(KORV_BIN) + "/6rntool"}, {}, "/bin/sh");
  }
  std::string Text(const std::string& name) {
    const Bytes bytes = ReadFile(At(name));
    return std::string(bytes.begin(), bytes.end());
  }
  std::string dir;
};

Bytes Start(std::initializer_list<uint8_t> first, size_t size) {
  Bytes bytes(first);
  bytes.resize(size, 0);
  return bytes;
}

// A TGA header's type, colour-map type and depth, the rest zero.
Bytes TgaHeader(uint8_t type, uint8_t mapType, uint8_t depth) {
  Bytes header(18, 0);
  header[1] = mapType;
  header[2] = type;
  header[16] = depth;
  return header;
}

Bytes SixRnStart(uint8_t layout, size_t size = korv::six_rn::kLayoutOffset + 1) {
  Bytes bytes(size, 0);
  bytes[korv::six_rn::kLayoutOffset] = layout;
  return bytes;
}

TEST(StreamStartTest, EachVerbTakesTheStartsOfWhatItReads) {
  using enum StreamStart;
  const struct {
    const char* what;
    InputKind kind;
    Bytes start;
    StreamStart judged;
  } cases[] = {
      {"PNG signature", InputKind::kPicture,
       Start({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, 8), kPlausible},
      {"JPEG start of image", InputKind::kPicture, Start({0xFF, 0xD8, 0xFF}, 3), kPlausible},
      {"uncompressed true colour", InputKind::kPicture, TgaHeader(2, 0, 24), kPlausible},
      {"true colour, 32 bits", InputKind::kPicture, TgaHeader(2, 0, 32), kPlausible},
      {"run-length true colour, 16 bits", InputKind::kPicture, TgaHeader(10, 0, 16), kPlausible},
      {"colour mapped", InputKind::kPicture, TgaHeader(1, 1, 8), kPlausible},
      {"run-length grey", InputKind::kPicture, TgaHeader(11, 0, 8), kPlausible},
      {"image type 0", InputKind::kPicture, TgaHeader(0, 0, 24), kRefused},
      {"image type 32", InputKind::kPicture, TgaHeader(32, 0, 24), kRefused},
      {"colour-map type 2", InputKind::kPicture, TgaHeader(2, 2, 24), kRefused},
      {"12 bits a pixel", InputKind::kPicture, TgaHeader(2, 0, 12), kRefused},
      {"text", InputKind::kPicture, Bytes(18, 'y'), kRefused},
      {"a TGA header not yet whole", InputKind::kPicture, Bytes(17, 0), kUnknown},
      {"nothing yet", InputKind::kPicture, Bytes(), kUnknown},
      {"a 6RN for encode", InputKind::kPicture, SixRnStart(korv::six_rn::kEncoded, 1024), kRefused},
      {"plain 6RN", InputKind::kSixRn, SixRnStart(korv::six_rn::kPlain), kPlausible},
      {"encoded 6RN", InputKind::kSixRn, SixRnStart(korv::six_rn::kEncoded), kPlausible},
      {"layout 0", InputKind::kSixRn, SixRnStart(0), kRefused},
      {"layout 3", InputKind::kSixRn, SixRnStart(3), kRefused},
      {"the layout byte not yet in", InputKind::kSixRn, Bytes(korv::six_rn::kLayoutOffset, 2),
       kUnknown},
      {"a TGA for decode", InputKind::kSixRn, MakeTga(BandsAndNoise(40, 30, 5), 24), kRefused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JudgeStreamStart(c.kind, c.start.data(), c.start.size()), c.judged) << c.what;
  }
}

// An endless stream is refused at its first bytes: the runs end (they are
// bounded to tell) with the reason, and nothing is left behind.
TEST_F(StandardInputTest, AStreamNoVerbReadsIsRefusedAtOnce) {
  const struct {
    std::string verb, message;
  } cases[] = {
      {"encode - out.6rn", "not a TGA, PNG or JPEG picture"},
      {"decode - out.tga", "not a 6RN picture (layout 121 at byte 168, only 2 or 11)"},
      {"png - out.png", "not a 6RN picture (layout 121 at byte 168, only 2 or 11)"},
      {"info -", "not a 6RN picture (layout 121 at byte 168, only 2 or 11)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb);
    Outcome o = Shell("yes | timeout 60 \"$0\" " + c.verb + "; echo $? > status");
    EXPECT_EQ(Text("status"), "1\n");
    EXPECT_EQ(o.err, "6rntool: -: " + c.message + "\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(FolderNames(dir),
              (std::vector<std::string>{"expected.tga", "in.tga", "pic.6rn", "pic.png", "status"}));
  }
  Outcome o = Shell("timeout 60 \"$0\" info - < /dev/zero; echo $? > status");
  EXPECT_EQ(o.err, "6rntool: -: not a regular file\n");  // a device, as before
}

// Every kind of input still comes through a pipe.
TEST_F(StandardInputTest, EveryInputAVerbReadsComesThroughAPipe) {
  const struct {
    std::string pipeline, made, expected;
  } cases[] = {
      {"cat in.tga | \"$0\" encode - out.6rn", "out.6rn", "pic.6rn"},
      {"cat pic.png | \"$0\" encode - out.6rn", "out.6rn", "pic.6rn"},
      {"cat pic.6rn | \"$0\" decode - out.tga", "out.tga", "expected.tga"},
      {"cat pic.6rn | \"$0\" png - out.png", "out.png", "pic.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pipeline);
    std::filesystem::remove(At(c.made));
    Outcome o = Shell(c.pipeline);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(At(c.made)), ReadFile(At(c.expected)));
  }
}

// A file whose start the shell (or a program before) already read: the
// picture is what follows, as a pipe would have passed it on.
TEST_F(StandardInputTest, AFileReadInPartStartsWhereItStands) {
  Bytes padded = {'j', 'u', 'n', 'k', '!', '!', '!'};
  const Bytes picture = ReadFile(At("pic.6rn"));
  padded.insert(padded.end(), picture.begin(), picture.end());
  WriteFile(At("padded.6rn"), padded);
  const std::string skip = "dd bs=7 count=1 of=/dev/null 2>/dev/null";
  Outcome o = Shell("{ " + skip + "; \"$0\" info -; } < padded.6rn");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.rfind("-: width 40, height 30, encoded", 0), 0u) << o.out;
  o = Shell("{ " + skip + "; \"$0\" decode - out.tga; } < padded.6rn");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadFile(At("out.tga")), ReadFile(At("expected.tga")));
}

// `6rntool info -` with `path` (mode 600) as its standard input, opened
// here, in a child that then can no longer open the file again, not even
// through /proc/self/fd/0: as root it becomes nobody, otherwise the file's
// mode takes its rights away.
Outcome InfoOfUnreopenableInput(const std::string& dir, const std::string& path) {
  const std::string out = dir + "/child.out", err = dir + "/child.err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(path.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(99);
    if (geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(98);
    } else if (fchmod(0, 0) != 0) {
      _exit(97);
    }
    if (chdir("/") != 0) _exit(96);
    const std::string tool = std::string(KORV_BIN) + "/6rntool";
    execl(tool.c_str(), tool.c_str(), "info", "-", static_cast<char*>(nullptr));
    _exit(95);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome o;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const Bytes outBytes = ReadFile(out), errBytes = ReadFile(err);
  o.out.assign(outBytes.begin(), outBytes.end());
  o.err.assign(errBytes.begin(), errBytes.end());
  return o;
}

TEST_F(StandardInputTest, AFileTheProgramCannotOpenAgainIsReadThroughItsDescriptor) {
  const std::string secret = At("secret.6rn");
  std::filesystem::copy_file(At("pic.6rn"), secret);
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  Outcome o = InfoOfUnreopenableInput(dir, secret);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.rfind("-: width 40, height 30, encoded", 0), 0u) << o.out;
}

TEST_F(StandardInputTest, AnInputTooShortForAPictureIsSaidToBe) {
  const struct {
    Bytes file;
    std::string message;
  } cases[] = {
      {{}, "empty file"},
      {{'G'}, "too short to be a picture (1 byte)"},
      {{'a', 'b', 'c', 'd'}, "too short to be a picture (4 bytes)"},
      {Bytes(17, 2), "too short to be a picture (17 bytes)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(At("x.tga"), c.file);
    Outcome o = RunTool(dir, {"encode", "x.tga", "out.6rn"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "6rntool: x.tga: " + c.message + "\n");
    o = Shell("cat x.tga | \"$0\" encode - out.6rn");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "6rntool: -: " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(At("out.6rn")));
  }
}

}  // namespace
}  // namespace sixrntool::testing
