// encode and decode run imgconv's converters: the built program's files
// are compared with what the converters make in this process, pictures go
// round trip, and refusals leave the folder as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "6rntool/tests/tool.h"
#include "codec/six_rn.h"
#include "imgconv/conv/converters.h"

namespace sixrntool::testing {
namespace {

// 64 KB of extended memory holds less than one of the test pictures, so
// the window is refilled while a file is converted.
const std::map<std::string, std::string> kSmallStore = {{"PC_XMS_KB", "64"}};

class ConversionsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { RemoveDir(dir); }
  std::string At(const std::string& name) const { return dir + "/" + name; }

  // What the converter itself writes, run in this process.
  Bytes InProcess(const std::function<korv::Status(const imgconv::LongPath&)>& convert) {
    UseXmsInProcess("64");
    QuietUi ui;
    const std::string out = At("in-process.out");
    EXPECT_TRUE(convert(imgconv::LongPath(out)));
    EXPECT_TRUE(ui.boxes.empty());
    Bytes bytes = ReadFile(out);
    EXPECT_GT(bytes.size(), 60000u);  // more than one piece of output
    std::remove(out.c_str());
    return bytes;
  }

  std::string dir;
};

TEST_F(ConversionsTest, FilesAreTheConvertersOwnBytes) {
  const Picture picture = BandsAndNoise(200, 130, 7);
  WriteFile(At("in24.tga"), MakeTga(picture, 24));
  WriteFile(At("in32.tga"), MakeTga(picture, 32));
  const imgconv::LongPath in24(At("in24.tga")), in32(At("in32.tga"));
  QuietUi ui;

  struct Case {
    std::vector<std::string> arguments;
    std::function<korv::Status(const imgconv::LongPath&)> convert;
  };
  const Case encodes[] = {
      {{"encode", "in24.tga", "out.6rn"},
       [&](const imgconv::LongPath& out) {
         return imgconv::ConvertTgaToEncoded6rn(in24, out, ui);
       }},
      {{"encode", "in32.tga", "out.6rn", "--plain"},
       [&](const imgconv::LongPath& out) { return imgconv::ConvertTgaToPlain6rn(in32, out, ui); }},
  };
  for (const Case& c : encodes) {
    SCOPED_TRACE(c.arguments.back());
    Outcome o = RunTool(dir, c.arguments, kSmallStore);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");  // no progress when standard error is no terminal
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(ReadFile(At("out.6rn")), InProcess(c.convert));
  }

  // out.6rn is the plain file of the last case; decode both layouts.
  ASSERT_EQ(RunTool(dir, {"encode", "in24.tga", "enc.6rn"}, kSmallStore).status, 0);
  const imgconv::LongPath plain(At("out.6rn")), encoded(At("enc.6rn"));
  const Case decodes[] = {
      {{"decode", "enc.6rn", "out.tga"},
       [&](const imgconv::LongPath& out) {
         return imgconv::Convert6rnToTga(encoded, out, true, ui);
       }},
      {{"decode", "out.6rn", "out.tga", "--24"},
       [&](const imgconv::LongPath& out) {
         return imgconv::Convert6rnToTga(plain, out, false, ui);
       }},
  };
  for (const Case& c : decodes) {
    SCOPED_TRACE(c.arguments[1] + " " + c.arguments.back());
    Outcome o = RunTool(dir, c.arguments, kSmallStore);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(ReadFile(At("out.tga")), InProcess(c.convert));
  }
}

TEST_F(ConversionsTest, PicturesComeBackRoundTrip) {
  const Picture picture = BandsAndNoise(151, 97, 3);
  for (int depth : {24, 32}) {
    for (const char* layout : {"--plain", ""}) {
      SCOPED_TRACE(std::to_string(depth) + " bits " + layout);
      const Bytes tga = MakeTga(picture, depth);
      WriteFile(At("in.tga"), tga);
      std::vector<std::string> encode = {"encode", "in.tga", "mid.6rn"};
      if (*layout != '\0') encode.push_back(layout);
      ASSERT_EQ(RunTool(dir, encode, kSmallStore).status, 0);
      std::vector<std::string> decode = {"decode", "mid.6rn", "back.tga"};
      if (depth == 24) decode.push_back("--24");
      ASSERT_EQ(RunTool(dir, decode, kSmallStore).status, 0);

      const Bytes back = ReadFile(At("back.tga"));
      ASSERT_EQ(back.size(), tga.size());
      EXPECT_EQ(back[16], depth);
      if (depth == 24) {
        EXPECT_TRUE(std::equal(tga.begin() + 18, tga.end(), back.begin() + 18));
      } else {
        EXPECT_EQ(TgaPicture(back), picture);
        // The 6RN keeps no alpha of the TGA: its writers set 255.
        for (size_t at = 18 + 3; at < back.size(); at += 4) ASSERT_EQ(back[at], 0xFF) << at;
      }
    }
  }
}

// Every width comes back: 1, around 4 x W leaving 16 bits, around the
// 64000 bytes of imgconv's row buffer at 24 and 32 bits, and the widest a
// 6RN line holds.
TEST_F(ConversionsTest, OneRowPicturesComeBackAtEveryWidth) {
  const std::pair<uint32_t, int> cases[] = {{1, 24},     {16383, 24}, {16384, 24},
                                            {21332, 24}, {21333, 24}, {65535, 24},
                                            {15999, 32}, {16000, 32}, {65535, 32}};
  for (const auto& [width, depth] : cases) {
    SCOPED_TRACE(std::to_string(width) + " pixels, " + std::to_string(depth) + " bits");
    const Bytes tga = MakeTga(BandsAndNoise(width, 1, width), depth);
    WriteFile(At("in.tga"), tga);
    for (const char* layout : {"--plain", "--"}) {
      ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "mid.6rn", layout}).status, 0);
      std::vector<std::string> decode = {"decode", "mid.6rn", "back.tga"};
      if (depth == 24) decode.push_back("--24");
      Outcome o = RunTool(dir, decode);
      ASSERT_EQ(o.status, 0) << o.err;
      const Bytes back = ReadFile(At("back.tga"));
      ASSERT_EQ(back.size(), tga.size());
      EXPECT_EQ(TgaPicture(back), TgaPicture(tga));
    }
  }
  // The widest row stored right to left (and top first, which one row
  // does not show) gives the 6RN of the same picture stored left to right.
  for (int depth : {24, 32}) {
    SCOPED_TRACE(std::to_string(depth) + " bits, right to left");
    const Bytes tga = MakeTga(BandsAndNoise(65535, 1, 3), depth);
    Bytes mirrored = tga;
    mirrored[17] |= 0x30;
    const size_t pixelBytes = size_t(depth / 8);
    for (size_t x = 0; x < 65535; ++x) {
      std::copy_n(tga.begin() + 18 + pixelBytes * (65534 - x), pixelBytes,
                  mirrored.begin() + 18 + pixelBytes * x);
    }
    WriteFile(At("in.tga"), tga);
    WriteFile(At("mirrored.tga"), mirrored);
    ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "straight.6rn"}).status, 0);
    const Outcome o = RunTool(dir, {"encode", "mirrored.tga", "mirrored.6rn"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(At("mirrored.6rn")), ReadFile(At("straight.6rn")));
  }
}

// A file with data in front of its first line and runs of count 0 is
// converted as imgconv converts it, with a warning; png shows the same.
TEST_F(ConversionsTest, OddFilesAreConvertedWithAWarning) {
  const Bytes odd =
      MakeSixRn(4, 2, korv::six_rn::kEncoded,
                Records({{9, 9, 9, 3}, {1, 2, 3, 4}, {5, 5, 5, 0}, {6, 6, 6, 4}, {7, 7, 7, 0}}));
  WriteFile(At("in.6rn"), odd);
  Outcome o = RunTool(dir, {"decode", "in.6rn", "out.tga", "--24"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "6rntool: in.6rn: warning: 6 data bytes in front of the first line, 2 runs of count 0 "
            "(converted as imgconv does)\n");
  UseXmsInProcess("64");
  QuietUi ui;
  EXPECT_TRUE(imgconv::Convert6rnToTga(imgconv::LongPath(At("in.6rn")),
                                       imgconv::LongPath(At("imgconv.tga")), false, ui));
  EXPECT_EQ(ReadFile(At("out.tga")), ReadFile(At("imgconv.tga")));
  EXPECT_EQ(TgaPicture(ReadFile(At("out.tga"))), (Picture{4,
                                                          2,
                                                          {{1, 2, 3},
                                                           {1, 2, 3},
                                                           {1, 2, 3},
                                                           {1, 2, 3},
                                                           {6, 6, 6},
                                                           {6, 6, 6},
                                                           {6, 6, 6},
                                                           {6, 6, 6}}}));
  o = RunTool(dir, {"png", "in.6rn", "out.png"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "6rntool: in.6rn: warning: 6 data bytes in front of the first line, 2 runs of count 0 "
            "(converted as imgconv does)\n");
  EXPECT_EQ(ReadPng(At("out.png")), TgaPicture(ReadFile(At("out.tga"))));
}

// A refused file: exit 1, the box's text on standard error, and the folder
// as it was, an older output included.
TEST_F(ConversionsTest, RefusalsLeaveTheFolderAsItWas) {
  Bytes unknownType = MakeTga(BandsAndNoise(4, 4, 1), 24);
  unknownType[2] = 33;
  Bytes truncated = MakeTga(BandsAndNoise(10, 10, 1), 24);
  truncated.resize(200);
  Bytes brokenLine = MakeSixRn(4, 2, korv::six_rn::kEncoded, Records({{1, 2, 3, 4}, {1, 2, 3, 5}}));
  // A sound line of 200 empty runs between two runs of 2 is more than 6 KB
  // of extended memory can hold at once: the decoder finds that only
  // after it has begun writing.
  std::vector<ColourRun> longLine = {{1, 1, 1, 2}};
  longLine.insert(longLine.end(), 200, ColourRun{0, 0, 0, 0});
  longLine.push_back({1, 1, 1, 2});
  struct Case {
    std::vector<std::string> arguments;
    Bytes input;
    std::map<std::string, std::string> environment;
    std::string message;
  };
  const Case cases[] = {
      {{"encode", "in", "old"},
       unknownType,
       {},
       "6rntool: in: TGA image type 33 is not read (types 1, 2, 3, 9, 10, 11 are)\n"},
      {{"encode", "in", "old", "--plain"},
       truncated,
       {},
       "6rntool: in: File shorter than its header says - can't convert\n"},
      {{"decode", "in", "old"},
       MakeSixRn(0, 0, korv::six_rn::kPlain),
       {},
       "6rntool: in: Image has a width or height of 0 - can't convert\n"},
      // 6 KB of extended memory take 24-bit rows of 339 pixels at most,
      {{"encode", "in", "old"},
       MakeTga(BandsAndNoise(340, 1, 1), 24),
       {{"PC_XMS_KB", "6"}},
       "6rntool: in: Image wider than 339 pixels not allowed - can't convert\n"},
      // and plain lines of 254 pixels.
      {{"decode", "in", "old", "--24"},
       MakeSixRn(300, 1, korv::six_rn::kPlain, Bytes(1200)),
       {{"PC_XMS_KB", "6"}},
       "6rntool: in: Image wider than 254 pixels not allowed - can't convert\n"},
      {{"decode", "in", "old"}, brokenLine, {}, "6rntool: in: ERROR IN INPUT FILE.\n"},
      // A header promising far more lines than the data can make.
      {{"decode", "in", "old"},
       MakeSixRn(65535, 65535, korv::six_rn::kEncoded, Records({{1, 2, 3, 65535}})),
       {},
       "6rntool: in: malformed: 1 records cannot make 65535 lines\n"},
      {{"decode", "in", "old"},
       MakeSixRn(65535, 65535, korv::six_rn::kEncoded, Bytes(6 * 65535)),
       {},
       "6rntool: in: the TGA would be 17179344918 bytes, more than the 4 GB a file can have "
       "here\n"},
      {{"decode", "in", "old"},
       Bytes(100),
       {},
       "6rntool: in: malformed: the file has 100 bytes, fewer than its 1024-byte header\n"},
      {{"decode", "in", "old"},
       MakeSixRn(1, 1, 7, Bytes(4)),
       {},
       "6rntool: in: malformed: unknown layout 7\n"},
      {{"encode", "in", "old"},
       MakeTga(BandsAndNoise(4, 4, 1), 24),
       {{"PC_XMS_KB", "0"}},
       "6rntool: no extended memory for the image store: no XMS driver is installed "
       "(PC_XMS_KB)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(At("in"), c.input);
    WriteFile(At("old"), {'o', 'l', 'd'});
    Outcome o = RunTool(dir, c.arguments, c.environment);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.message);
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in", "old"}));
    EXPECT_EQ(ReadFile(At("old")), (Bytes{'o', 'l', 'd'}));
  }
}

TEST_F(ConversionsTest, MissingInputsAndUnwritableOutputsAreNamed) {
  WriteFile(At("in.tga"), MakeTga(BandsAndNoise(4, 4, 1), 24));
  std::filesystem::create_directory(At("folder"));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"encode", "gone.tga", "out.6rn"}, "6rntool: gone.tga: file not found\n"},
      {{"decode", "nowhere/x.6rn", "out.tga"}, "6rntool: nowhere/x.6rn: path not found\n"},
      {{"encode", "in.tga", "nowhere/out.6rn"},
       "6rntool: nowhere/out.6rn: cannot be created: No such file or directory\n"},
      {{"encode", "in.tga", "folder"}, "6rntool: folder: is a folder\n"},
      {{"encode", "/dev/zero", "out.6rn"}, "6rntool: /dev/zero: not a regular file\n"},
      {{"info", "/dev/zero"}, "6rntool: /dev/zero: not a regular file\n"},
      {{"decode", "folder", "out.tga"}, "6rntool: folder: access denied\n"},
      {{"encode", "in.tga", std::string(300, 'n')},
       "6rntool: " + std::string(300, 'n') + ": path longer than 255 characters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Outcome o = RunTool(dir, c.arguments);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.message);
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"folder", "in.tga"}));
  }
}

TEST_F(ConversionsTest, AReplacedFileKeepsItsPermissionsAndLinks) {
  WriteFile(At("in.tga"), MakeTga(Picture{8, 8, std::vector<Rgb>(64, {1, 2, 3})}, 24));
  WriteFile(At("kept.6rn"), {'o', 'l', 'd'});
  chmod(At("kept.6rn").c_str(), 0604);
  std::filesystem::create_symlink("kept.6rn", At("link.6rn"));
  ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "link.6rn"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(At("link.6rn")));
  EXPECT_EQ(ReadFile(At("kept.6rn")).size(), 1024u + 6 * 8);  // one run a line
  struct stat info;
  ASSERT_EQ(stat(At("kept.6rn").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

// A file that cannot be written or read ends the run with status 1 and the
// file and the cause named, nothing on standard output, nothing left behind.
TEST_F(ConversionsTest, WriteAndReadFailuresNameTheFileAndTheCause) {
  WriteFile(At("in.tga"), MakeTga(BandsAndNoise(300, 200, 4), 24));
  // A file size limit of 100 blocks of 512 bytes, with SIGXFSZ ignored,
  // makes the output's writes fail as on a full disk.
  Outcome o = RunTool(dir,
                      {"-c", "trap '' XFSZ; ulimit -f 100; exec \"$0\" encode in.tga out.6rn",
                       std::string(KORV_BIN) + "/6rntool"},
                      {}, "/bin/sh");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "6rntool: out.6rn: cannot be written: File too large\n");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.tga"}));

  o = RunTool(dir, {"encode", "in.tga", "/dev/full"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "6rntool: /dev/full: cannot be written: disk full\n");
  WriteFile(At("in.6rn"), MakeSixRn(1, 1, korv::six_rn::kPlain, Bytes(4)));
  o = RunTool(dir, {"png", "in.6rn", "/dev/full"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "6rntool: /dev/full: cannot be written: disk full\n");

  o = RunTool(dir, {"encode", "/proc/self/mem", "out.6rn"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "6rntool: /proc/self/mem: cannot be read: Input/output error\n");
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.6rn", "in.tga"}));
}

// The output goes to a file a megabyte at a time: a failure in a later
// megabyte, or in the rest written at the end, is reported and cleaned up
// as one in the first.
TEST_F(ConversionsTest, AWriteFailurePastTheFirstMegabyteIsReportedAlike) {
  WriteFile(At("in.tga"), MakeTga(BandsAndNoise(800, 800, 4), 24));  // 2.56 MB of plain 6RN
  // In blocks of 512 bytes: 1.5 MB fail in the second megabyte, 2.3 MB in
  // the rest.
  for (const char* limit : {"3000", "4500"}) {
    SCOPED_TRACE(limit);
    Outcome o = RunTool(dir,
                        {"-c",
                         std::string("trap '' XFSZ; ulimit -f ") + limit +
                             "; exec \"$0\" encode in.tga out.6rn --plain",
                         std::string(KORV_BIN) + "/6rntool"},
                        {}, "/bin/sh");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "6rntool: out.6rn: cannot be written: File too large\n");
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.tga"}));
  }
}

// File names are host paths exactly as given: another spelling of a name
// is another file, a drive letter is part of the name, and a name ending
// in '/' is refused, whatever PC_DRIVES maps.
TEST_F(ConversionsTest, FileNamesAreHostPathsExactlyAsGiven) {
  std::filesystem::create_directory(At("Sub"));
  WriteFile(At("in.tga"), MakeTga(BandsAndNoise(20, 10, 4), 24));
  WriteFile(At("result.tga"), {'k', 'e', 'p', 't'});
  ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "expected.6rn"}).status, 0);
  const std::map<std::string, std::string> drive = {{"PC_DRIVES", "C=" + dir}};

  Outcome o = RunTool(dir, {"encode", "IN.TGA", "out.6rn"}, drive);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "6rntool: IN.TGA: file not found\n");
  o = RunTool(dir, {"encode", "C:\\in.tga", "out.6rn"}, drive);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "6rntool: C:\\in.tga: file not found\n");
  o = RunTool(dir, {"encode", "in.tga", "SUB/new.6rn"}, drive);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "6rntool: SUB/new.6rn: cannot be created: No such file or directory\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"encode", "in.tga", "out.6rn/"},
        {"encode", "in.tga/", "out.6rn"},
        {"png", "expected.6rn", "Sub/"},
        {"info", "expected.6rn/"}}) {
    SCOPED_TRACE(arguments[1] + " " + arguments.back());
    o = RunTool(dir, arguments, drive);
    EXPECT_EQ(o.status, 1);
    const std::string& named = arguments[1].back() == '/' ? arguments[1] : arguments[2];
    EXPECT_EQ(o.err, "6rntool: " + named + ": ends in '/': name a file, not a folder\n");
  }
  EXPECT_EQ(FolderNames(dir),
            (std::vector<std::string>{"Sub", "expected.6rn", "in.tga", "result.tga"}));
  EXPECT_TRUE(FolderNames(At("Sub")).empty());

  o = RunTool(dir, {"decode", "expected.6rn", "Result.tga", "--24"}, drive);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadFile(At("Result.tga")), ReadFile(At("in.tga")));
  EXPECT_EQ(ReadFile(At("result.tga")), (Bytes{'k', 'e', 'p', 't'}));
}

// Devices and FIFOs named as output are written into, never replaced.
TEST_F(ConversionsTest, DevicesAndFifosReceiveTheOutput) {
  const Bytes tga = MakeTga(BandsAndNoise(20, 10, 4), 24);
  WriteFile(At("in.tga"), tga);
  ASSERT_EQ(RunTool(dir, {"encode", "in.tga", "expected.6rn"}).status, 0);
  EXPECT_EQ(RunTool(dir, {"encode", "in.tga", "/dev/null"}).status, 0);
  struct stat info;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  Outcome o = RunTool(dir,
                      {"-c", "cat fifo > got & \"$0\" encode in.tga fifo; wait",
                       std::string(KORV_BIN) + "/6rntool"},
                      {}, "/bin/sh");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadFile(At("got")), ReadFile(At("expected.6rn")));
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"expected.6rn", "fifo", "got", "in.tga"}));
}

TEST_F(ConversionsTest, ProgressShowsOnATerminalOnly) {
  WriteFile(At("in.tga"), MakeTga(BandsAndNoise(60, 45, 2), 24));
  Outcome o = RunToolOnTerminal(dir, {"encode", "in.tga", "out.6rn"});
  ASSERT_EQ(o.status, 0) << o.err;
  // The line count at every 20 lines, and the file the user named, not the
  // temporary one being written.
  EXPECT_NE(o.err.find("Line 40    in.tga \xE2\x86\x92 out.6rn Xres = 60 Yres = 45"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.err.find(".6rntool-"), std::string::npos) << o.err;
  // The progress line is taken away at the end.
  EXPECT_EQ(o.err.substr(o.err.size() - 4), "\r\x1b[K");
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"in.tga", "out.6rn"}));
}

}  // namespace
}  // namespace sixrntool::testing
