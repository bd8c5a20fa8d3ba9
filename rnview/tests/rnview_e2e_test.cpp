// rnview as a user runs it: headless, on generated 6RN files, looking at the
// snapshot of the screen, the console output and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/gx/tests/png_reader.h"
#include "common/tests/run_program.h"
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
        ("rnview-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    snapshot_ = (folder_ / "screen.png").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // rnview with a clean environment of its own plus `extra`.
  ProgramRun View(const std::vector<std::string>& arguments, std::vector<std::string> extra = {}) {
    std::vector<std::string> environment = {"PC_SCREEN=headless", "PC_SNAPSHOT=" + snapshot_,
                                            "-CLRORD", "-USEVESA", "-PC_INPUT"};
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::filesystem::remove(snapshot_);
    return RunProgram("rnview", arguments, environment, folder_);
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

TEST_F(Rnview, PlainFileShowsNothingAndOtherTypesRingThreeBells) {
  File("PLAIN.6RN",
       EncodedFile(480, 640, Lines(480, 640, {255, 255, 255, 0}), korv::six_rn::kPlain));
  File("ODD.6RN", EncodedFile(480, 640, Lines(480, 640, {255, 255, 255, 0}), 7));
  ProgramRun plain = View({"PLAIN.6RN", "i"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.output, "");
  EXPECT_EQ(Screen().At(0, 0), kBlack);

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
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output,
            "gxinit-3 Halting!\n"
            "Error -2 has occurred in a gx procedure\n");

  // With no key to come, the wait ends the run instead of hanging.
  WriteFile(keys, {'#', '\n'});
  run = View({"ANY.6RN", "i"},
             {"PC_SCREEN=window", "-DISPLAY", "-WAYLAND_DISPLAY", "PC_INPUT=" + keys});
  EXPECT_EQ(run.status, 86);
}

}  // namespace
}  // namespace rnview
