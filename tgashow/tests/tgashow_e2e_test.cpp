// tgashow and plyxa-sim as a user runs them: boards made with plyxa-sim in
// a machine of the test's own, images loaded with tgashow, and the frame
// memory read back with plyxa-sim frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/tests/held_run.h"
#include "common/tests/run_program.h"
#include "tgashow/tests/tga_files.h"

namespace {

using tgashow_test::BoardPixel;
using tgashow_test::TgaPicture;

using korv::testing::kBounded;

// The command line sends standard error into standard output, so `output` holds both as one text
// and a test sees a message whichever stream carried it.
struct Outcome {
  int status;
  std::string output;  // standard output and standard error
};

// Each test works in a directory of its own, which is the current directory of the programs it
// runs and holds the machine file, the board files, the pictures and the frame dump. TearDown
// removes it whole, so boards do not carry over to the next test.
class TgashowEndToEnd : public testing::Test {
 protected:
  void SetUp() override { dir_ = tgashow_test::MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Builds one shell line. The variables that steer the boards are unset first, so settings in the
  // shell that runs the tests cannot change a result. `env` stands after PC_MACHINE because the
  // last assignment wins: a test can pass PC_MACHINE=/dev/zero to replace the directory's own
  // machine file.
  Outcome Command(const std::string& program, const std::string& args,
                  const std::string& env = "") {
    std::string line = "cd " + dir_ + " && " + kBounded +
                       "env -u PLYXA -u PLYXASET -u PC_TRACE -u PC_PORTS PC_MACHINE=" + dir_ +
                       "/pc.machine " + env + " " + KORV_BIN "/" + program + " " + args + " 2>&1";
    const korv::testing::CommandLineRun run = korv::testing::RunCommandLine(line);
    return {run.status, run.output};
  }
  // ASSERT_EQ needs a function returning void and leaves only this helper: after a failed command
  // the test is marked as failed but carries on with its next statement.
  void Sim(const std::string& args) {
    Outcome run = Command("plyxa-sim", args);
    ASSERT_EQ(run.status, 0) << args << ": " << run.output;
  }
  Outcome Tgashow(const std::string& args, const std::string& env = "") {
    return Command("tgashow", args, env);
  }
  // Has plyxa-sim write the frame memory to frame.bin, then reads that file. `io` picks the board
  // by its I/O base, for machines that hold two of them.
  std::vector<uint8_t> Frame(const std::string& io = "") {
    Sim("frame frame.bin" + (io.empty() ? "" : " --io " + io));
    return tgashow_test::ReadFile(dir_ + "/frame.bin");
  }
  void WriteTga(const std::string& name, const TgaPicture& picture) {
    tgashow_test::WriteFile(dir_ + "/" + name, tgashow_test::EncodeTga(picture));
  }

  std::string dir_;
};

// The frame as it should be: blank, with the image's pixels at x, y.
std::vector<uint8_t> ExpectedFrame(int depth, const TgaPicture& picture, int x, int y,
                                   const std::vector<uint8_t>& filePixels, int fileBytes) {
  // A 24-bit board shows four bytes per pixel, as a 32-bit one does, so its frame is 512 * 512 * 4
  // = 1048576 bytes.
  const int b = depth == 8 ? 1 : depth == 16 ? 2 : 4;
  std::vector<uint8_t> frame(size_t(512) * 512 * b, 0);
  // On the 24-bit board the fourth byte of a pixel reads 0xFF even where nothing was drawn, so its
  // blank frame is not all zero.
  if (depth == 24) {
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 0xFF;
  }
  for (int fy = 0; fy < picture.height; ++fy) {
    for (int fx = 0; fx < picture.width; ++fx) {
      // The picture must lie wholly inside the frame, since nothing is clipped here. With the
      // image at 30, 450 on a 16-bit board, its first pixel goes to byte (450 * 512 + 30) * 2 =
      // 460860.
      std::vector<uint8_t> pixel =
          BoardPixel(&filePixels[size_t(fy * picture.width + fx) * fileBytes], fileBytes, depth);
      std::copy(pixel.begin(), pixel.end(), frame.begin() + ((y + fy) * 512 + x + fx) * b);
    }
  }
  return frame;
}

// One picture to load. `name` is the argument given to tgashow, with or without its extension, and
// `mapEntryBits` of 0 means the picture has no colour map.
struct ImageCase {
  const char* name;
  uint8_t imageType, depth;
  bool withId;
  uint8_t mapEntryBits;  // colour-mapped images only
};

// Compares the whole frame, not just the image's rectangle, so a pixel written outside the picture
// fails the test as surely as a wrong one inside it.
TEST_F(TgashowEndToEnd, EveryAcceptedTypeIntoBoardsOfEveryDepth) {
  const ImageCase images[] = {
      {"t24", 2, 24, true, 0},     {"t32.tga", 2, 32, false, 0}, {"t16", 2, 16, true, 0},
      {"t15", 2, 15, false, 0},    {"grey", 3, 8, false, 0},     {"map", 1, 8, true, 24},
      {"rle24", 10, 24, true, 0},  {"rle32", 10, 32, false, 0},  {"rlegrey", 11, 8, false, 0},
      {"rlemap", 9, 8, false, 16},
  };
  // The fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 random(2024);
  struct Board {
    int depth;
    bool m8;
  };
  for (Board board :
       {Board{8, false}, Board{8, true}, Board{16, false}, Board{24, false}, Board{32, false}}) {
    // Starts each board from an empty directory: the machine then holds one board and tgashow
    // cannot find the one before it.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    Sim("add plyxa --depth " + std::to_string(board.depth) + (board.m8 ? " --m8" : ""));
    for (const ImageCase& image : images) {
      SCOPED_TRACE(std::string(image.name) + " on depth " + std::to_string(board.depth) +
                   (board.m8 ? " m8" : ""));
      TgaPicture picture;
      picture.imageType = image.imageType;
      picture.pixelDepth = image.depth;
      picture.width = 45;
      // Rows 450 to 489 pass row 480, where a bank of 32 rows (16-bit) or of 16 rows (24 and
      // 32-bit) ends. The 64-row bank of an 8-bit board holds them all.
      picture.height = 40;  // crosses a bank on the 16, 24 and 32-bit boards
      picture.xOrigin = 30, picture.yOrigin = 450;
      if (image.withId) picture.id.assign(200, 'x');
      // Rounds bits up to whole bytes, so a 15-bit pixel takes (15 + 7) / 8 = 2.
      const int f = (image.depth + 7) / 8;
      // What the board receives for each pixel, in file pixel form.
      std::vector<uint8_t> source;
      int sourceBytes = f;
      if (image.mapEntryBits) {
        const int e = (image.mapEntryBits + 7) / 8;
        picture.colorMapType = 1;
        // The map starts at index 100, not 0, so a loader that ignored the first index would pick
        // wrong colours.
        picture.colorMapFirst = 100;
        picture.colorMapLength = 50;
        picture.colorMapEntryBits = image.mapEntryBits;
        picture.colorMap = tgashow_test::RandomPixels(random, 50, e);
        // Indices stay within 100 to 149, the entries the map has. Adding the row number i / 45
        // shifts the pattern from row to row: pixel 45 gets 100 + (315 + 1) % 50 = 116.
        for (int i = 0; i < picture.width * picture.height; ++i)
          picture.pixels.push_back(uint8_t(100 + (i * 7 + i / 45) % 50));
        if (board.m8) {
          source = picture.pixels;  // the M8 board keeps indices
        } else {
          sourceBytes = e;
          // Looks the colours up by hand, taking the map's first index off again: with 3-byte
          // entries, index 107 copies bytes 21 to 23 of the stored map.
          for (uint8_t index : picture.pixels) {
            source.insert(source.end(), picture.colorMap.begin() + (index - 100) * e,
                          picture.colorMap.begin() + (index - 100 + 1) * e);
          }
        }
      } else {
        picture.pixels = tgashow_test::RandomPixels(random, picture.width * picture.height, f);
        source = picture.pixels;
      }
      // The file on disk needs its extension even where the argument leaves it out, because
      // tgashow adds .tga to a name without a dot.
      WriteTga(std::string(image.name).find('.') == std::string::npos
                   ? std::string(image.name) + ".tga"
                   : image.name,
               picture);
      // Every image covers the same place, so no reset is needed between them.
      // x -1 takes the header's origin, for both coordinates.
      Outcome run = Tgashow(std::string(image.name) + " -1 0 0");
      ASSERT_EQ(run.status, 0);
      EXPECT_EQ(run.output, "");
      std::vector<uint8_t> frame = Frame();
      std::vector<uint8_t> expected =
          ExpectedFrame(board.depth, picture, 30, 450, source, sourceBytes);
      ASSERT_EQ(frame.size(), expected.size());
      EXPECT_TRUE(frame == expected);
    }
  }
}

// Grey 77 is the marker looked for in frame memory. On a 16-bit board it becomes 77 >> 3 = 9 in
// each of the three 5-bit fields, 9 * 0x421 = 0x2529, stored low byte first.
TEST_F(TgashowEndToEnd, BoardsAreFoundInTableOrder) {
  TgaPicture picture;
  picture.imageType = 3, picture.pixelDepth = 8, picture.width = 2, picture.height = 1,
  picture.pixels = {77, 78};
  WriteTga("dot.tga", picture);

  // Only at the fifteenth I/O base and the seventh segment.
  Sim("add plyxa --io 0x2E0 --memory 0xF000 --depth 16");
  ASSERT_EQ(Tgashow("dot 0 0 0").output, "");
  std::vector<uint8_t> frame = Frame();
  EXPECT_EQ(frame[0] | frame[1] << 8, (77 >> 3) * 0x421);

  // A wanted depth of 32 passes over the 16-bit board at 0x220.
  std::filesystem::remove(dir_ + "/pc.machine");
  Sim("add plyxa --io 0x220 --memory 0xA000 --depth 16");
  Sim("add plyxa --io 0x240 --memory 0xD000 --depth 32");
  ASSERT_EQ(Tgashow("dot 0 0 0", "PLYXASET=T32").status, 0);
  // The board passed over must still be blank, which shows that the image went to the other board
  // and not to both.
  EXPECT_EQ(Frame("0x220")[0], 0);
  EXPECT_EQ(Frame("0x240")[0], 77);
  // Without a wish the first board found takes the image.
  ASSERT_EQ(Tgashow("dot 0 1 0").status, 0);
  frame = Frame("0x220");
  // The second load used y = 1, and one row of a 16-bit board is 512 * 2 = 1024 bytes, so the dot
  // starts at byte 1024.
  EXPECT_EQ(frame[1024] | frame[1025] << 8, (77 >> 3) * 0x421);
}

TEST_F(TgashowEndToEnd, NoBoardGivesTheWarningAndDumpAndLoadingGoesOn) {
  Sim("add plyxa --io 0x280 --depth 32");  // a base the search never tries
  Outcome run = Tgashow("missing 0 0 0");
  EXPECT_EQ(run.status, 110);  // the image's status: IMAGE NOT FOUND
  // Only the text before BytesPerPixel is compared in full; further down, the dump is checked by a
  // few chosen pieces.
  EXPECT_EQ(run.output.substr(0, run.output.find("BytesPerPixel")),
            "RASTER COUNTER IS INOPERATIVE - I/O SETTING MAY BE IN ERROR\n"
            "\n"
            "PLYXA PARAMETERS:  GRAPHINIT FAILED\n"
            "Memory Address  = 0xa000,  I/O Space   = 0x0220,  ");
  EXPECT_NE(run.output.find("BoardType       = 000016,"), std::string::npos);
  EXPECT_NE(run.output.find("  00 = 0x0055  05 = 0x0001  10 = 0x0028  15 = 0x01ff  20 = 0x0000\n"),
            std::string::npos);
  // The message is 15 characters and a newline, 16 in all, and has to be the last thing printed,
  // after the dump.
  EXPECT_EQ(run.output.substr(run.output.size() - 16), "IMAGE NOT FOUND\n");
}

TEST_F(TgashowEndToEnd, GraphInitLeavesTheBoardProgrammed) {
  Sim("add plyxa --depth 24");
  TgaPicture picture;
  picture.imageType = 2, picture.pixelDepth = 24, picture.width = 1, picture.height = 1,
  picture.pixels = {1, 2, 3};
  WriteTga("one.tga", picture);
  ASSERT_EQ(Tgashow("one 0 0 0", "PLYXASET=P241").output, "");
  Outcome dump = Command("plyxa-sim", "dump");
  // Matches the whole display list as one string, so a changed value, a missing one or a different
  // order fails.
  EXPECT_NE(dump.output.find("\"display\":[85,341,20,261,352,1,0,511,85,85,20,261,20,22,0,511,0,"
                             "0,0,3,0,0]"),
            std::string::npos)
      << dump.output;
  EXPECT_NE(dump.output.find("\"pan\":15"), std::string::npos);
  EXPECT_NE(dump.output.find("\"mask\":0"), std::string::npos);
}

// Every message of the program's own beside the status it ends with.
TEST_F(TgashowEndToEnd, EachMessageEndsWithItsOwnStatus) {
  Sim("add plyxa --depth 32");
  TgaPicture picture;
  // Type 4 is not among the image types the loader takes, so the otherwise valid 24-bit pixel does
  // not save this file.
  picture.imageType = 4, picture.pixelDepth = 24, picture.width = 1, picture.height = 1,
  picture.pixels = {1, 2, 3};
  WriteTga("foreign.tga", picture);
  // One row of 8192 pixels at 4 bytes is 32768 bytes, one more than the loader's largest chunk of
  // 32767. It gives up before reading pixels, so the file needs none.
  picture.imageType = 2, picture.pixelDepth = 32, picture.width = 8192, picture.pixels.clear();
  WriteTga("wide.tga", picture);
  picture.width = 1, picture.pixels = {1, 2, 3, 4};
  WriteTga("dot.tga", picture);
  const std::string kNoBoard = "PLYXA=35";  // I/O 0x280: no board answers there
  struct Case {
    const char* args;
    std::string env;
    std::string output;  // its start
    int status;
  };
  // Without a board, a good image ends with 113, but a load that fails as well ends with its own
  // status, 110. A command line short of an argument gives 114.
  const Case cases[] = {
      {"dot 0 0 0", "", "", 0},
      {"nothing 0 0 0", "", "IMAGE NOT FOUND\n", 110},
      {"foreign 0 0 0", "", "IMAGE FORMAT ERROR\n", 111},
      {"wide.tga 0 0 0", "", "INSUFFICIENT MEMORY TO PROCESS IMAGE\n", 112},
      {"dot 0 0 0", kNoBoard, "RASTER COUNTER IS INOPERATIVE - I/O SETTING MAY BE IN ERROR\n", 113},
      {"nothing 0 0 0", kNoBoard, "RASTER COUNTER IS INOPERATIVE", 110},  // the load's status
      {"foreign 0 0", "", "USAGE: TGASHOW NAME X Y PAGE\n", 114},
      {"--help", "", "usage: tgashow NAME X Y PAGE\n", 0},
  };
  for (const Case& c : cases) {
    Outcome run = Tgashow(c.args, c.env);
    EXPECT_EQ(run.status, c.status) << c.args << " " << c.env;
    // The exact text is compared only where the message is the whole output. Runs without a board
    // print a dump after it, and the help is checked by its first line.
    if (c.env.empty() && std::string(c.args) != "--help") {
      EXPECT_EQ(run.output, c.output) << c.args;
    } else {
      EXPECT_TRUE(run.output.starts_with(c.output)) << c.args << ": " << run.output;
    }
  }
}

TEST_F(TgashowEndToEnd, DamagedBoardFileIsNamed) {
  Sim("add plyxa --depth 8");
  std::string boardFile;
  // Finds the board file by its extension, so the test does not depend on how plyxa-sim names it.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    if (entry.path().extension() == ".board") boardFile = entry.path().string();
  }
  ASSERT_FALSE(boardFile.empty());
  std::filesystem::resize_file(boardFile, 100);
  Outcome run = Tgashow("any 0 0 0");
  // A missing image also gives a status other than 0, and there is no picture called "any" here,
  // so it is the file name in the output that proves the damage was noticed.
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find(std::filesystem::path(boardFile).filename().string()),
            std::string::npos)
      << run.output;
}

TEST_F(TgashowEndToEnd, ABoardFileLostWhileAPictureLoadsStopsTheProgramAndResetMendsIt) {
  TgaPicture picture;
  picture.width = 200, picture.height = 200;
  // 120000 bytes of pixels make several chunks: at 4 board bytes per pixel a row needs 800 bytes,
  // so a chunk holds 32767 / 800 = 40 rows and the picture takes five.
  picture.pixels.resize(size_t(3) * 200 * 200);
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint8_t(i * 7);
  WriteTga("big.tga", picture);
  const std::string board = dir_ + "/pc-220.board";
  const struct {
    const char* what;
    void (*change)(const std::string& board);
  } cases[] = {
      {"shortened", [](const std::string& b) { std::filesystem::resize_file(b, 100); }},
      {"emptied", [](const std::string& b) { std::filesystem::resize_file(b, 0); }},
      {"removed", [](const std::string& b) { std::filesystem::remove(b); }},
      {"replaced",
       [](const std::string& b) {
         // The new file has the same bytes as the old one. Only its identity differs, so comparing
         // sizes or contents could not tell them apart.
         std::filesystem::copy_file(b, b + ".copy");
         std::filesystem::rename(b + ".copy", b);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its board anew, since the case before it left the board file changed.
    std::filesystem::remove(dir_ + "/pc.machine");
    std::filesystem::remove(board);
    std::filesystem::remove(dir_ + "/trace");
    Sim("add plyxa --depth 24");
    ASSERT_TRUE(std::filesystem::exists(board));
    // The program is held at its trace of the load, the board file open.
    korv::testing::HeldRun run;
    ASSERT_TRUE(run.Start("tgashow", {"big", "0", "0", "0"},
                          {"-PLYXA", "-PLYXASET", "-PC_PORTS", "PC_MACHINE=" + dir_ + "/pc.machine",
                           "PC_TRACE=" + dir_ + "/trace"},
                          dir_, dir_ + "/trace", dir_ + "/errors.txt"));
    // The change has to wait until the program has the board file open. Made earlier, it would
    // test the opening of a damaged file instead of its loss during use.
    ASSERT_TRUE(run.WaitUntilHeld({board}));
    c.change(board);
    run.Release();
    EXPECT_EQ(run.Wait(), 3) << "no bus error";
    EXPECT_NE(run.Errors().find(board + ": board file shortened, replaced or removed while in use"),
              std::string::npos)
        << run.Errors();
    // A reset alone has to bring the board back, without adding it again, so that the same picture
    // then loads.
    Sim("reset");
    std::filesystem::remove(dir_ + "/trace");
    Outcome again = Tgashow("big 0 0 0");
    EXPECT_EQ(again.status, 0) << again.output;
  }
}

TEST_F(TgashowEndToEnd, HelpExplainsTheCommandLine) {
  Outcome run = Tgashow("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with("usage: tgashow NAME X Y PAGE\n")) << run.output;
}

// The trace never lands on the image, and a trace that cannot be written
// fails the run.
TEST_F(TgashowEndToEnd, TraceOntoTheImageIsRefusedAndAnUnwritableOneFails) {
  Sim("add plyxa --depth 8");
  TgaPicture picture;
  picture.imageType = 2, picture.pixelDepth = 24, picture.width = 1, picture.height = 1,
  picture.pixels = {1, 2, 3};
  WriteTga("a.tga", picture);
  std::vector<uint8_t> image = tgashow_test::ReadFile(dir_ + "/a.tga");
  // Two spellings of one file, a relative name and an absolute path with /./ in it: comparing the
  // names as text would miss the second.
  for (std::string trace : {std::string("a.tga"), dir_ + "/./a.tga"}) {
    Outcome refused = Tgashow("a 0 0 0", "PC_TRACE=" + trace);
    EXPECT_EQ(refused.status, 87) << trace << ": " << refused.output;
    EXPECT_NE(refused.output.find("would overwrite the program's input a.tga"), std::string::npos)
        << refused.output;
    EXPECT_EQ(tgashow_test::ReadFile(dir_ + "/a.tga"), image);
  }
  // /dev/full can be opened, but writing to it fails for lack of space, so this run fails while
  // writing and ends with 88. The missing directory below ends with 3.
  Outcome full = Tgashow("a 0 0 0", "PC_TRACE=/dev/full");
  EXPECT_EQ(full.status, 88) << full.output;
  EXPECT_NE(
      full.output.find("PC_TRACE=/dev/full: cannot write the trace (No space left on device)"),
      std::string::npos)
      << full.output;
  Outcome nodir = Tgashow("a 0 0 0", "PC_TRACE=nodir/t.txt");
  EXPECT_EQ(nodir.status, 3) << nodir.output;
  EXPECT_NE(nodir.output.find("PC_TRACE=nodir/t.txt: cannot write the trace"), std::string::npos);
}

// Machine files without end, and the hardware backend where the kernel or
// the privilege is missing, are refused with a message saying what to do.
TEST_F(TgashowEndToEnd, MachineThatIsNoFileAndMissingHardwareAreNamed) {
  // /dev/zero never ends and /dev/null is empty. Both are refused for what they are, before their
  // contents could matter.
  for (const char* machine : {"/dev/zero", "/dev/null"}) {
    Outcome run = Tgashow("any 0 0 0", std::string("PC_MACHINE=") + machine);
    EXPECT_EQ(run.status, 3) << machine;
    EXPECT_NE(run.output.find(std::string(machine) + ": not a regular file"), std::string::npos)
        << run.output;
  }
  Outcome hardware = Tgashow("any 0 0 0", "PC_PORTS=hardware");
  if (hardware.status == 0) GTEST_SKIP() << "this machine grants real I/O ports";
  EXPECT_EQ(hardware.status, 3) << hardware.output;
  // Which message appears depends on the machine running the test, so one of the three is enough.
  bool advised = hardware.output.find("; run as root") != std::string::npos ||
                 hardware.output.find("lacks the I/O privilege") != std::string::npos ||
                 hardware.output.find("this kernel does not offer") != std::string::npos;
  EXPECT_TRUE(advised) << hardware.output;
  EXPECT_EQ(hardware.output.find("run as root on an x86 PC"), std::string::npos);
}

// The board programs started with a standard stream closed: what they
// would have written there goes nowhere, not into the machine file they
// open, and they end as they do with the stream open.
TEST_F(TgashowEndToEnd, AClosedStandardStreamLeavesTheMachineFileAlone) {
  Sim("add plyxa --io 0x220");
  Sim("add plyxa-plus --io 0x280");
  tgashow_test::WriteFile(dir_ + "/ok.ini", {'[', 'x', ']', '\n'});
  // Taken after both boards are added; the commands below must leave these bytes as they are.
  const std::vector<uint8_t> machine = tgashow_test::ReadFile(dir_ + "/pc.machine");
  struct Case {
    std::string command, closed;
  };
  const Case cases[] = {
      {"tgashow nosuch.tga 0 0 0", ">&-"},
      {"veldorin ok.ini", ">&-"},
      {"dispsetup M2", ">&-"},
      {"plyxa-sim remove --io 0x300", "2>&-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.closed);
    // Both runs of a case use this same line and differ only in their streams, so a difference in
    // status comes from the closed stream.
    auto run = [&](const std::string& streams) {
      return korv::testing::RunCommandLine(
          "cd " + dir_ + " && " + kBounded + "env -u PLYXA -u PLYXASET -u PC_TRACE -u PC_PORTS " +
          "PLYXA=37 DISPLAYCFG='DH720 DV578' PC_MACHINE=" + dir_ + "/pc.machine " + KORV_BIN "/" +
          c.command + " </dev/null " + streams);
    };
    const int open = run(">/dev/null 2>/dev/null").status;
    // The stream that is not under test goes to /dev/null, so exactly one is closed.
    EXPECT_EQ(run(c.closed + (c.closed == ">&-" ? " 2>/dev/null" : " >/dev/null")).status, open);
    EXPECT_EQ(tgashow_test::ReadFile(dir_ + "/pc.machine"), machine);
    Sim("list");
  }
}

}  // namespace
