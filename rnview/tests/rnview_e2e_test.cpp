// rnview as a user runs it: headless, on generated 6RN files, looking at the
// snapshot of the screen, the console output and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/tests/run_program.h"
#include "pc/gx/tests/png_reader.h"
#include "rnview/rnview.h"
#include "rnview/tests/six_rn_files.h"

namespace rnview {
namespace {

using namespace korv::testing;

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kBlack = {0, 0, 0};

class Rnview : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::path(::testing::TempDir()) /
        ("rnview-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(getpid()));  // other builds may run the same test at once
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    snapshot_ = (folder_ / "screen.png").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // rnview with a clean environment of its own plus `extra`, bounded in
  // time and memory.
  ProgramRun View(const std::vector<std::string>& arguments, std::vector<std::string> extra = {}) {
    std::vector<std::string> environment = {"PC_SCREEN=headless",
                                            "PC_SNAPSHOT=" + snapshot_,
                                            "-CLRORD",
                                            "-USEVESA",
                                            "-PC_INPUT",
                                            "-PC_DRIVES",
                                            "-PC_TRACE"};
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::filesystem::remove(snapshot_);
    return RunProgram("rnview", arguments, environment, folder_, kBounded);
  }

  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFile((folder_ / name).string(), bytes);
    return name;
  }

  pc::gx::Png Screen() {
    pc::gx::Png png;
    EXPECT_TRUE(pc::gx::ReadPng(snapshot_, png)) << snapshot_;
    return png;
  }

  std::filesystem::path folder_;
  std::string snapshot_;
};

std::vector<RunRecord> Lines(int height, uint16_t width, RunRecord colour) {
  colour.count = width;
  return std::vector<RunRecord>(size_t(height), colour);
}

TEST_F(Rnview, ColourOrderChoosesWhereRedGoesInTheScreenPixel) {
  std::string red = File("RED.6RN", EncodedFile(480, 640, Lines(480, 640, {255, 0, 0, 0})));
  // The screen shows video memory bytes 0, 1, 2 as blue, green, red.
  struct Case {
    std::string clrord;
    Rgb shown;
  };
  const Case cases[] = {
      {"", {255, 0, 0}},  {"6", {255, 0, 0}},  {"1", {0, 0, 255}}, {"2", {0, 0, 255}},
      {"3", {0, 255, 0}}, {"4", {0, 255, 0}},  {"5", {255, 0, 0}}, {"7", {255, 0, 0}},
      {"0", {255, 0, 0}}, {"12", {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("CLRORD=" + c.clrord);
    ProgramRun run =
        View({red, "i"}, c.clrord.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{"CLRORD=" + c.clrord});
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    pc::gx::Png png = Screen();
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    EXPECT_EQ(png.At(0, 0), c.shown);
    EXPECT_EQ(png.At(639, 479), c.shown);
    EXPECT_EQ(png.text["display"], "56");
    EXPECT_EQ(png.text["graphics"], "on");
  }
}

TEST_F(Rnview, PictureShownNowhereIsSaid) {
  std::string red = File("RED.6RN", EncodedFile(4, 640, Lines(4, 640, {255, 0, 0, 0})));
  const std::string nowhere =
      "rnview: no display and no PC_SNAPSHOT: the picture was shown nowhere\n";
  const struct {
    std::vector<std::string> environment;
    std::string errors;
  } cases[] = {
      {{"PC_SCREEN=headless", "-PC_SNAPSHOT"}, nowhere},
      {{"-PC_SCREEN", "-DISPLAY", "-WAYLAND_DISPLAY", "-PC_SNAPSHOT"}, nowhere},
      {{"PC_SCREEN=headless", "PC_SNAPSHOT=" + snapshot_}, ""},  // the snapshot holds it
  };
  for (const auto& c : cases) {
    ProgramRun run = RunProgram("rnview", {red, "i"}, c.environment, folder_, kBounded);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST_F(Rnview, ShortPictureLeavesTheRestBlackAndTallOneShowsItsTop) {
  std::vector<RunRecord> tall;
  for (int y = 0; y < 600; ++y)
    tall.push_back({uint8_t(y % 200 + 1), uint8_t(y / 200 + 1), 9, 640});
  File("TALL.6RN", EncodedFile(600, 640, tall));
  File("SHORT.6RN", EncodedFile(100, 640, Lines(100, 640, {0, 200, 0, 0})));

  ASSERT_EQ(View({"SHORT.6RN", "i"}).status, 0);
  pc::gx::Png shortScreen = Screen();
  EXPECT_EQ(shortScreen.At(320, 99), (Rgb{0, 200, 0}));
  for (int y : {100, 101, 300, 479}) EXPECT_EQ(shortScreen.At(320, y), kBlack) << y;

  ASSERT_EQ(View({"TALL.6RN", "i"}).status, 0);
  pc::gx::Png tallScreen = Screen();
  for (int y : {0, 199, 200, 479}) {
    EXPECT_EQ(tallScreen.At(5, y), (Rgb{uint8_t(y % 200 + 1), uint8_t(y / 200 + 1), 9})) << y;
  }
}

TEST_F(Rnview, WidePictureShowsItsFirst640ColumnsAndNarrowOneNothingBeyondItsWidth) {
  // Lines alternate green / blue; each ends with 160 red pixels past the edge.
  std::vector<RunRecord> wide;
  for (int y = 0; y < 480; ++y) {
    wide.push_back(y % 2 ? RunRecord{0, 0, 200, 640} : RunRecord{0, 200, 0, 640});
    wide.push_back({200, 0, 0, 160});
  }
  File("WIDE.6RN", EncodedFile(480, 800, wide));
  ASSERT_EQ(View({"WIDE.6RN", "i"}).status, 0);
  pc::gx::Png png = Screen();
  EXPECT_EQ(png.At(639, 0), (Rgb{0, 200, 0}));
  EXPECT_EQ(png.At(639, 1), (Rgb{0, 0, 200}));
  EXPECT_EQ(png.At(0, 479), (Rgb{0, 0, 200}));

  // Width 100 with records running on to 640: nothing right of column 100.
  File("NARROW.6RN", EncodedFile(480, 100, Lines(480, 640, {90, 90, 90, 0})));
  ASSERT_EQ(View({"NARROW.6RN", "i"}).status, 0);
  png = Screen();
  EXPECT_EQ(png.At(99, 10), (Rgb{90, 90, 90}));
  EXPECT_EQ(png.At(100, 10), kBlack);
  EXPECT_EQ(png.At(639, 10), kBlack);
}

TEST_F(Rnview, FileThatEndsEarlyOrIsMissingStopsWithTheDosError) {
  std::vector<uint8_t> cut = EncodedFile(480, 640, Lines(300, 640, {1, 2, 3, 0}));
  File("CUT.6RN", cut);
  ProgramRun run = View({"CUT.6RN", "i"});
  EXPECT_EQ(run.status, 100);
  EXPECT_NE(run.output.find("Runtime error 100 at "), std::string::npos) << run.output;
  EXPECT_EQ(Screen().At(0, 299), (Rgb{1, 2, 3}));  // drawn up to where the file ended

  cut.resize(500);  // not even a header
  File("HEAD.6RN", cut);
  EXPECT_EQ(View({"HEAD.6RN", "i"}).status, 100);

  run = View({"NOSUCH.6RN", "i"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("Runtime error 2 at "), std::string::npos) << run.output;
}

// Each way the viewer ends, its message beside its status.
TEST_F(Rnview, EachStopEndsWithItsOwnStatus) {
  File("RED.6RN", EncodedFile(2, 2, Lines(2, 2, {0, 0, 255, 0})));
  File("CUT.6RN", std::vector<uint8_t>(500));               // not even a header
  std::ofstream(folder_ / "keys.txt") << "key x\nkey x\n";  // the stop's two key waits
  const std::vector<std::string> noScreen = {"PC_SCREEN=window", "-DISPLAY", "-WAYLAND_DISPLAY",
                                             "PC_INPUT=keys.txt"};
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string message;  // the start of the console output
    int status;
  } cases[] = {
      {{"RED.6RN", "i"}, {}, "", kExitShown},
      {{}, {}, "", kExitShown},
      {{"RED.6RN", "i"}, noScreen, "gxinit-3 Halting!\n", kExitKitHalt},
      {{"NOSUCH.6RN", "i"}, {}, "Runtime error 2 at ", 2},
      {{"CUT.6RN", "i"}, {}, "Runtime error 100 at ", 100},
  };
  for (const auto& c : cases) {
    const ProgramRun run = View(c.arguments, c.environment);
    EXPECT_EQ(run.status, c.status) << c.message << run.errors;
    if (c.message.empty()) {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_TRUE(run.output.starts_with(c.message)) << run.output;
    }
  }
}

TEST_F(Rnview, NoParametersSwitchesToGraphicsAndTouchesNoFile) {
  ProgramRun run = View({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  pc::gx::Png png = Screen();
  EXPECT_EQ(png.text["graphics"], "on");
  EXPECT_EQ(png.At(0, 0), kBlack);
  std::filesystem::remove(snapshot_);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(Rnview, WithoutIDrawsOntoTheScreenAsFoundWithoutAModeSwitch) {
  File("RED.6RN", EncodedFile(480, 640, Lines(480, 640, {255, 0, 0, 0})));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"RED.6RN"}, {"RED.6RN", "I"}, {"RED.6RN", "x"}}) {
    ASSERT_EQ(View(arguments).status, 0);
    pc::gx::Png png = Screen();
    EXPECT_EQ(png.text["graphics"], "off");
    EXPECT_EQ(png.At(10, 10), (Rgb{255, 0, 0}));
  }
  // DOS names: any case finds the file.
  ASSERT_EQ(View({"red.6rn", "i"}).status, 0);
  EXPECT_EQ(Screen().At(10, 10), (Rgb{255, 0, 0}));
  // The name is kept to its first 80 characters.
  std::string name80(76, 'N');
  name80 += ".6RN";
  File(name80, EncodedFile(480, 640, Lines(480, 640, {0, 0, 255, 0})));
  ASSERT_EQ(View({name80 + "MORE", "i"}).status, 0);
  EXPECT_EQ(Screen().At(10, 10), (Rgb{0, 0, 255}));
}

// The plain file of a picture's pixels, top line first.
std::vector<uint8_t> PlainFile(uint16_t height, uint16_t width, const std::vector<Rgb>& pixels) {
  korv::six_rn::Header header = korv::six_rn::MakeHeader(height, width, korv::six_rn::kPlain);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (const Rgb& pixel : pixels) bytes.insert(bytes.end(), {pixel[0], pixel[1], pixel[2], 0xFF});
  return bytes;
}

TEST_F(Rnview, PlainFileShowsAsTheEncodedOneOfTheSamePixels) {
  // Sizes around the screen's: narrower and shorter, wider and taller.
  for (auto [height, width] : {std::pair<uint16_t, uint16_t>{100, 37}, {490, 700}}) {
    std::vector<Rgb> pixels;
    std::vector<RunRecord> runs;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb pixel = {uint8_t(x), uint8_t(y), uint8_t(x * y)};
        pixels.push_back(pixel);
        runs.push_back({pixel[0], pixel[1], pixel[2], 1});
      }
    }
    File("PLAIN.6RN", PlainFile(height, width, pixels));
    File("ENCODED.6RN", EncodedFile(height, width, runs));
    ProgramRun plain = View({"PLAIN.6RN", "i"});
    EXPECT_EQ(plain.status, 0) << plain.errors;
    EXPECT_EQ(plain.output, "");
    const pc::gx::Png plainScreen = Screen();
    ASSERT_EQ(View({"ENCODED.6RN", "i"}).status, 0);
    const pc::gx::Png encodedScreen = Screen();
    EXPECT_EQ(plainScreen.At(5, 7), (Rgb{5, 7, 35})) << width;
    for (int y = 0; y < 480; y += 3) {
      for (int x = 0; x < 640; x += 3) {
        ASSERT_EQ(plainScreen.At(x, y), encodedScreen.At(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(Rnview, PlainFileThatEndsEarlyStopsWithTheReadError) {
  std::vector<uint8_t> cut = PlainFile(480, 640, std::vector<Rgb>(480 * 640, Rgb{1, 2, 3}));
  cut.resize(korv::six_rn::kHeaderSize + 4 * 640 * 300 + 6);  // 300 lines and a pixel and a half
  File("CUT.6RN", cut);
  ProgramRun run = View({"CUT.6RN", "i"});
  EXPECT_EQ(run.status, 100);
  EXPECT_NE(run.output.find("Runtime error 100 at "), std::string::npos) << run.output;
  EXPECT_EQ(Screen().At(0, 299), (Rgb{1, 2, 3}));
  EXPECT_EQ(Screen().At(0, 300), kBlack);  // the line the file ends in is not shown
}

TEST_F(Rnview, OtherTypesRingThreeBells) {
  File("ODD.6RN", EncodedFile(480, 640, Lines(480, 640, {255, 255, 255, 0}), 7));
  ProgramRun odd = View({"ODD.6RN", "i"});
  EXPECT_EQ(odd.status, 0);
  EXPECT_EQ(odd.output, "\a\a\a");
  EXPECT_EQ(Screen().At(0, 0), kBlack);
}

TEST_F(Rnview, KitThatCannotStartHaltsWithItsStatusAfterKeys) {
  // A window is demanded where there is no display: initialisation fails,
  // and with it the drawing of the message.
  std::string keys = (folder_ / "keys.txt").string();
  WriteFile(keys,
            {'k', 'e', 'y', ' ', 'E', 's', 'c', '\n', 'k', 'e', 'y', ' ', 'E', 's', 'c', '\n'});
  ProgramRun run = View({"ANY.6RN", "i"},
                        {"PC_SCREEN=window", "-DISPLAY", "-WAYLAND_DISPLAY", "PC_INPUT=" + keys});
  EXPECT_EQ(run.status, kExitKitHalt) << run.errors;
  EXPECT_EQ(run.output,
            "gxinit-3 Halting!\n"
            "Error -2 has occurred in a gx procedure\n");

  // With no key to come, the wait ends the run instead of hanging.
  WriteFile(keys, {'#', '\n'});
  run = View({"ANY.6RN", "i"},
             {"PC_SCREEN=window", "-DISPLAY", "-WAYLAND_DISPLAY", "PC_INPUT=" + keys});
  EXPECT_EQ(run.status, 86);
}

TEST_F(Rnview, HelpExplainsTheCommandLine) {
  ProgramRun run = View({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with("usage: rnview FILE [i]\n")) << run.output;
  EXPECT_FALSE(std::filesystem::exists(snapshot_));
}

// The stand-in PC's files never land on the program's input, by any name.
TEST_F(Rnview, SnapshotTraceOrScriptNamingTheInputIsRefusedBeforeAnyWrite) {
  std::vector<uint8_t> picture = EncodedFile(2, 2, Lines(2, 2, {1, 2, 3, 0}));
  File("S.6RN", picture);
  std::filesystem::create_hard_link(folder_ / "S.6RN", folder_ / "same.6rn");
  File("keys.txt", {'#', '\n'});
  std::string input = (folder_ / "S.6RN").string();
  struct Case {
    std::vector<std::string> environment;
    std::string said;
  };
  const Case cases[] = {
      {{"PC_SNAPSHOT=S.6RN"}, "PC_SNAPSHOT=S.6RN would overwrite the program's input S.6RN"},
      {{"PC_SNAPSHOT=" + input}, "would overwrite the program's input S.6RN"},
      {{"PC_SNAPSHOT=same.6rn"}, "would overwrite the program's input S.6RN"},
      {{"PC_TRACE=S.6RN"}, "PC_TRACE=S.6RN would overwrite the program's input S.6RN"},
      {{"PC_INPUT=S.6RN"}, "PC_INPUT=S.6RN is the program's input S.6RN"},
      {{"PC_INPUT=keys.txt", "PC_SNAPSHOT=keys.txt"}, "would overwrite the program's input script"},
      {{"PC_SNAPSHOT=t.txt", "PC_TRACE=t.txt"}, "PC_SNAPSHOT and PC_TRACE name the same file"},
  };
  for (const Case& c : cases) {
    ProgramRun run = View({"S.6RN", "i"}, c.environment);
    EXPECT_EQ(run.status, 87) << c.environment[0];
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    EXPECT_EQ(ReadText(folder_ / "S.6RN"), std::string(picture.begin(), picture.end()));
    EXPECT_EQ(ReadText(folder_ / "keys.txt"), "#\n");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "t.txt"));
  }
  // Through a DOS drive too.
  std::filesystem::create_directories(folder_ / "drive");
  File("drive/PIC.6RN", picture);
  ProgramRun run = View({"C:\\pic.6rn", "i"}, {"PC_DRIVES=C=" + (folder_ / "drive").string(),
                                               "PC_SNAPSHOT=drive/PIC.6RN"});
  EXPECT_EQ(run.status, 87) << run.errors;
  EXPECT_EQ(ReadText(folder_ / "drive" / "PIC.6RN"), std::string(picture.begin(), picture.end()));
}

TEST_F(Rnview, SnapshotThatCannotBeWrittenFailsTheRun) {
  File("S.6RN", EncodedFile(2, 2, Lines(2, 2, {1, 2, 3, 0})));
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0644), 0);  // no one reads it
  for (std::string snapshot : {"nodir/x.png", "/dev/full", "fifo"}) {
    ProgramRun run = View({"S.6RN", "i"}, {"PC_SNAPSHOT=" + snapshot});
    EXPECT_EQ(run.status, 88) << snapshot;
    EXPECT_NE(run.errors.find("PC_SNAPSHOT: cannot write " + snapshot), std::string::npos)
        << run.errors;
  }
  // A run that fails for its own reason keeps its status.
  ProgramRun missing = View({"NOSUCH.6RN", "i"}, {"PC_SNAPSHOT=/dev/full"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.errors.find("PC_SNAPSHOT: cannot write /dev/full"), std::string::npos);
}

// A window without a display halts and waits for a key: the script it reads
// is bounded in every size and must be readable.
TEST_F(Rnview, UnusableInputScriptsStopWithEightyFive) {
  std::filesystem::create_directories(folder_ / "folder");
  std::string line(5 * 1024 * 1024, 'a');
  File("huge.txt", {});
  {
    std::ofstream huge(folder_ / "huge.txt", std::ios::binary);
    huge << "type " << line << "\n";
  }
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0644), 0);
  std::ofstream(folder_ / "long.txt") << "key Esc\ntype " << std::string(5000, 'b') << "\n";
  struct Case {
    std::string script;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {"/dev/zero", 85, "input script /dev/zero is larger than 1024 KB"},
      {"huge.txt", 85, "input script huge.txt is larger than 1024 KB"},
      {"long.txt", 85, "input script long.txt: line 2: longer than 4096 characters"},
      {"folder", 85, "input script folder cannot be read (Is a directory)"},
      {"/proc/self/mem", 85, "input script /proc/self/mem cannot be read"},
      {"fifo", 86, "input script used up"},  // no writer: an empty script, no hang
  };
  for (const Case& c : cases) {
    ProgramRun run = View({"ANY.6RN", "i"}, {"PC_SCREEN=window", "-DISPLAY", "-WAYLAND_DISPLAY",
                                             "PC_INPUT=" + c.script});
    EXPECT_EQ(run.status, c.status) << c.script << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("no display reachable: set DISPLAY, or PC_SCREEN=headless"),
              std::string::npos)
        << run.errors;
  }
}

// A header that promises 65535 by 65535 pixels over a few hundred KB: the
// run stops with the read error once the data ends, in bounded time and
// memory; nothing is larger than the screen, and its first line, never
// complete, is not shown.
TEST_F(Rnview, HeaderPromisingMoreThanTheDataStopsAtTheDataEnd) {
  File("BOMB.6RN", EncodedFile(65535, 65535, std::vector<RunRecord>(60000, {9, 8, 7, 1})));
  ProgramRun run = View({"BOMB.6RN", "i"});
  EXPECT_EQ(run.status, 100) << run.errors;
  EXPECT_EQ(Screen().At(0, 0), kBlack);
}

// ".." in a DOS path stays inside the drive's folder.
TEST_F(Rnview, DotDotNeverLeavesTheDrive) {
  std::filesystem::create_directories(folder_ / "drive");
  File("OUTSIDE.6RN", EncodedFile(2, 2, Lines(2, 2, {1, 2, 3, 0})));
  File("drive/INSIDE.6RN", EncodedFile(2, 2, Lines(2, 2, {4, 5, 6, 0})));
  std::string drives = "PC_DRIVES=C=" + (folder_ / "drive").string();
  ProgramRun outside = View({"C:\\..\\OUTSIDE.6RN", "i"}, {drives});
  EXPECT_EQ(outside.status, 2) << outside.output;
  ProgramRun inside = View({"C:\\A\\..\\..\\INSIDE.6RN", "i"}, {drives});
  EXPECT_EQ(inside.status, 0) << inside.output;
  EXPECT_EQ(Screen().At(0, 0), (Rgb{4, 5, 6}));
  ProgramRun malformed = View({"C:\\INSIDE.6RN", "i"}, {drives + ";CC=/x"});
  EXPECT_EQ(malformed.status, 0);
  EXPECT_NE(malformed.errors.find("PC_DRIVES: \"CC=/x\" ignored"), std::string::npos)
      << malformed.errors;
}

// A device, a FIFO without a writer or a folder as the picture: access
// denied, at once.
TEST_F(Rnview, PictureThatIsNoFileIsRefused) {
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0644), 0);
  std::filesystem::create_directories(folder_ / "folder");
  for (const char* picture : {"/dev/zero", "fifo", "folder"}) {
    ProgramRun run = View({picture, "i"});
    EXPECT_EQ(run.status, 5) << picture;
    EXPECT_NE(run.output.find("Runtime error 5 at "), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace rnview
