// imgconv as its users run it: the real program, headless, in a DOS drive
// of its own with USRFL.ZEL, DEFAULTS.ZEL, a kovremat.com and an s.exe,
// driven by input scripts. What is looked at is what a user sees: the
// files converted, the text written, the exit status, and the form on the
// snapshots, compared with what the kit draws for the same text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/tests/run_program.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/tests/imgconv_session.h"
#include "imgconv/tests/test_images.h"

namespace imgconv::testing {
namespace {

using korv::testing::ProgramRun;

// Screen rows of the conversion form (left 20, top 10, values at 45).
constexpr int kTitleRow = 10;
int FieldRow(int field) {
  return 11 + field;
}
// A point inside a field's row (y downward, as scripts give it).
std::string ClickField(int field) {
  return "click left 200 " + std::to_string(10 * FieldRow(field) - 2) + "\n";
}
// The number editor drops the keys still waiting when it ends; a script
// that goes on at once would see its next key dropped, as a user typing
// ahead would. The next key waits for the form's loop.
constexpr char kAfterNumber[] = "after 2 polls\n";
std::string Title(std::string_view from, std::string_view to) {
  return "CONVERT " + std::string(from) + " \x1A " + std::string(to);
}

class ImgconvTest : public ImgconvSession {};

TEST_F(ImgconvTest, TheFirstFormConvertsFromSixRnToThirtyTwoBitTga) {
  const ProgramRun run = Run("snap " + Path("form.png") + "\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const Indexed form = Snap("form.png");
  const std::string title = Title("6RN", "TGA");
  const int titleColumn = (20 + 57 - int(title.size())) / 2 + 1;
  ExpectText(form, titleColumn, kTitleRow, title, 15, 1);
  const std::array<const char*, 5> labels = {"Input", "   Extension", "Output", "Bits",
                                             "Multiple Input"};
  for (int field = 1; field <= 5; ++field)
    ExpectText(form, 22, FieldRow(field), labels[field - 1], 0, 7);
  ExpectText(form, 45, FieldRow(2), "6RN", 0, 7);
  ExpectText(form, 45, FieldRow(4), "32", 0, 7);
  ExpectText(form, 45, FieldRow(5), "[ ]", 0, 7);
  EXPECT_EQ(ReadLog(), "kovremat.com\ns.exe 10\n") << "kovremat.com at start, s.exe 10 at the end";
}

TEST_F(ImgconvTest, TheExtensionSwapsTheDirectionAndBitsBecomesEncoded) {
  const ProgramRun run = Run(ClickField(2) + "snap " + Path("swapped.png") + "\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const Indexed form = Snap("swapped.png");
  const std::string title = Title("TGA", "6RN");
  ExpectText(form, (20 + 57 - int(title.size())) / 2 + 1, kTitleRow, title, 15, 1);
  ExpectText(form, 45, FieldRow(2), "TGA", 0, 7);
  ExpectText(form, 22, FieldRow(4), "Encoded", 0, 7);
  ExpectText(form, 45, FieldRow(4), "Yes", 0, 7);
}

// The input name typed into field 1, then the series ticked.
std::string SeriesOf(std::string_view name, bool tga) {
  return ClickField(1) + "type " + std::string(name) + "\nkey Enter\n" +
         (tga ? ClickField(2) : "") + ClickField(5);
}

TEST_F(ImgconvTest, TickingMultipleInputShowsTheSeriesFoundForTheNameTyped) {
  for (int n : {3, 4, 12}) Image("SCAN" + std::to_string(n) + ".TGA", OneColour(2, 2, {1, 2, 3}));
  Image("NINE9.TGA", OneColour(2, 2, {1, 2, 3}));
  Image("NINE95.TGA", OneColour(2, 2, {1, 2, 3}));
  const struct {
    const char* name;
    const char* first;
    const char* last;
  } cases[] = {{"SCAN", "3", "12"}, {"NINE", "0", "0"}};
  for (auto c : cases) {
    const ProgramRun run =
        Run(SeriesOf(c.name, true) + "snap " + Path("series.png") + "\nkey Esc\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    const Indexed form = Snap("series.png");
    const std::array<const char*, 8> labels = {"Input",    "   Extension",  "   First",
                                               "   Last",  "Output",        "Encoded",
                                               "   First", "Multiple Input"};
    for (int field = 1; field <= 8; ++field) {
      ExpectText(form, 22, FieldRow(field), labels[field - 1], 0, 7);
    }
    ExpectText(form, 45, FieldRow(1), c.name, 0, 7);
    ExpectText(form, 45, FieldRow(3), c.first, 0, 7);
    ExpectText(form, 45, FieldRow(4), c.last, 0, 7);
    ExpectText(form, 45, FieldRow(7), c.first, 0, 7);
    ExpectText(form, 45, FieldRow(8), "[\xFB]", 0, 7);
  }
}

TEST_F(ImgconvTest, ABatchConvertsUntilANumberIsMissingAndSaysSo) {
  std::map<int, Picture> pictures;
  for (int n = 3; n <= 5; ++n) {
    pictures[n] = BandsAndNoise(uint16_t(10 + n), 6, uint32_t(n));
    Image("SCAN" + std::to_string(n) + ".TGA", pictures[n]);
  }
  // Output name OUT, numbered from the first found; last edited to 12 (after
  // the name: a field that ends the form brings the numbers found back).
  const std::string script = SeriesOf("SCAN", true) + ClickField(5) + "type OUT\nkey Enter\n" +
                             ClickField(4) + "type 12\nkey Enter\n" + kAfterNumber + "key Enter\n" +
                             // The box is up once the three files (a poll a row) are done.
                             "after 100 polls\nsnap " + Path("missing.png") + "\nkey Enter\n";
  const ProgramRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  for (int n = 3; n <= 5; ++n) {
    EXPECT_EQ(ImageFile("OUT" + std::to_string(n) + ".6RN"), Expected6rn(pictures[n], true)) << n;
  }
  EXPECT_FALSE(HasImage("OUT6.6RN"));
  const Indexed box = Snap("missing.png");
  ExpectText(box, 22, 13, "C:\\IMAGES\\SCAN6.TGA  does not exist", 0, 7);
  ExpectText(box, 22, 14, " - can't CONVERT", 0, 7);
}

TEST_F(ImgconvTest, AnOutputThatIsTheInputByAnotherNameIsRefusedAndTheBatchGoesOn) {
  std::map<int, Picture> pictures;
  for (int n = 1; n <= 4; ++n) {
    pictures[n] = BandsAndNoise(uint16_t(10 + n), 6, uint32_t(n));
    Image("SCAN" + std::to_string(n) + ".TGA", pictures[n]);
  }
  // OUT2.6RN a hard link to SCAN2.TGA; out3.6rn, found for OUT3.6RN without
  // regard to case, a symbolic link to SCAN3.TGA.
  std::filesystem::create_hard_link(ImagePath("SCAN2.TGA"), ImagePath("OUT2.6RN"));
  std::filesystem::create_symlink("SCAN3.TGA", ImagePath("out3.6rn"));
  const std::string script = SeriesOf("SCAN", true) + ClickField(5) + "type OUT\nkey Enter\n" +
                             "key Enter\nafter 100 polls\nsnap " + Path("same.png") +
                             "\nkey Enter\nafter 100 polls\nkey Enter\n";
  const ProgramRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(ImageFile("SCAN" + std::to_string(n) + ".TGA"), MakeTga(pictures[n])) << n;
  }
  EXPECT_EQ(ImageFile("OUT1.6RN"), Expected6rn(pictures[1], true));
  EXPECT_EQ(ImageFile("OUT4.6RN"), Expected6rn(pictures[4], true)) << "the batch went on";
  EXPECT_TRUE(std::filesystem::is_symlink(ImagePath("out3.6rn")));
  const Indexed box = Snap("same.png");
  ExpectText(box, 22, 13, "C:\\IMAGES\\OUT2.6RN  is the input file", 0, 7);
  ExpectText(box, 22, 14, " - can't CONVERT", 0, 7);
}

TEST_F(ImgconvTest, OneFileEachWayWithTheVariantsChosen) {
  const Picture picture = AllDifferent(7, 5);
  Image("PIC.TGA", picture);
  // TGA to plain 6RN: Encoded flipped to No.
  std::string script = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) + ClickField(3) +
                       "type PLAIN\nkey Enter\n" + ClickField(4) + "key Enter\n";
  ProgramRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ImageFile("PLAIN.6RN"), Expected6rn(picture, false));

  // And back to a 24-bit TGA: Bits flipped to 24.
  script = ClickField(1) + "type PLAIN\nkey Enter\n" + ClickField(3) + "type BACK\nkey Enter\n" +
           ClickField(4) + "key Enter\n";
  run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<uint8_t> back = ImageFile("BACK.TGA");
  ASSERT_EQ(back.size(), 18u + 3u * 7u * 5u);
  EXPECT_EQ(back[16], 24);
  const std::vector<uint8_t> tga = MakeTga(picture);
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 18, back.end()),
            std::vector<uint8_t>(tga.begin() + 18, tga.end()));
}

TEST_F(ImgconvTest, TgaFilesStoredTopFirstOrRightToLeftComeOutUpright) {
  const Picture picture = BandsAndNoise(23, 9, 5);
  TgaOptions topFirst, rightToLeft, both;
  topFirst.topLeft = true;
  rightToLeft.rightToLeft = true;
  both.topLeft = both.rightToLeft = true;
  both.depth = 32;
  WriteFile(ImagePath("UP1.TGA"), MakeTga(picture, topFirst));
  WriteFile(ImagePath("UP2.TGA"), MakeTga(picture, rightToLeft));
  WriteFile(ImagePath("UP3.TGA"), MakeTga(picture, both));
  const ProgramRun run =
      Run(SeriesOf("UP", true) + ClickField(5) + "type OUT\nkey Enter\nkey Enter\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(ImageFile("OUT" + std::to_string(n) + ".6RN"), Expected6rn(picture, true)) << n;
  }
}

TEST_F(ImgconvTest, ASixRnOfAnUnknownLayoutIsRefusedWithItsErrorBoxAndNoOutput) {
  // The start of a TGA under a 6RN name: its byte 168 is no layout.
  std::vector<uint8_t> junk = MakeTga(BandsAndNoise(100, 100, 7));
  junk.resize(5000);
  ASSERT_NE(junk[168], 2);
  ASSERT_NE(junk[168], 11);
  WriteFile(ImagePath("JUNK.6RN"), junk);
  const std::string script =
      ClickField(1) + "type JUNK\nkey Enter\n" + ClickField(3) +
      "type JUNKOUT\nkey Enter\nmove 600 400\nkey Enter\nafter 10 polls\nsnap " +
      Path("refused.png") + "\nkey Enter\n";
  const ProgramRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(HasImage("JUNKOUT.TGA"));
  const Indexed box = Snap("refused.png");
  ExpectText(box, 22, 13, "6RN layout " + std::to_string(junk[168]) + " not allowed (only 2 or 11)",
             0, 7);
  ExpectText(box, 22, 14, " - can't convert", 0, 7);
  EXPECT_EQ(ReadLog(), "kovremat.com\ns.exe 10\n") << "the program went on to its end";
}

TEST_F(ImgconvTest, AFullDiskIsTheWriteErrorStopAndLeavesNoPictureCutShort) {
  Image("PIC.TGA", AllDifferent(200, 200));
  WriteFile(ImagePath("OLD.6RN"), {1, 2, 3});
  const std::string script = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) +
                             ClickField(3) + "type OUT\nkey Enter\nkey Enter\n";
  // Files end at 64 KB, as on a disk that is full (the signal that would
  // end the program instead is ignored, as a disk full sends none).
  const ProgramRun run = Run(script, {}, {}, "trap '' XFSZ; ulimit -f 64; ");
  EXPECT_EQ(run.status, 101) << run.errors;
  EXPECT_NE(run.output.find("Runtime error 101 at "), std::string::npos) << run.output;
  EXPECT_FALSE(HasImage("OUT.6RN")) << "the 6RN cut short is gone";
  EXPECT_EQ(ImageFile("OLD.6RN"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ImgconvTest, TrueAsksBeforeEachFileAndNoConvertsNothing) {
  Image("PIC.TGA", OneColour(4, 4, {9, 8, 7}));
  const std::string form = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) + ClickField(3) +
                           "type OUT\nkey Enter\n" + "key Enter\n";
  const struct {
    std::vector<std::string> arguments;
    std::string answer;
    bool converted;
  } cases[] = {
      {{"true"}, "snap " + Path("ask.png") + "\ntype n\n", false},
      {{"true"}, "type y\n", true},
      {{"TRUE"}, "", true},  // only the lower-case word asks
  };
  for (const auto& c : cases) {
    std::filesystem::remove(ImagePath("OUT.6RN"));
    const ProgramRun run = Run(form + c.answer, c.arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(HasImage("OUT.6RN"), c.converted) << c.arguments[0] << " " << c.answer;
  }
  const Indexed ask = Snap("ask.png");
  ExpectText(ask, 22, 14, Title("TGA", "6RN") + ": C:\\IMAGES\\PIC.TGA \x1A OUT.6RN", 4, 7);
  ExpectText(ask, 22, 15, "OK to proceed?", 4, 7);
}

// With a long image folder the question would run past the screen's right
// edge and cut "No" off: the box ends at the last column and the line goes
// on in the row below.
TEST_F(ImgconvTest, TheQuestionForALongFolderStaysOnTheScreen) {
  const std::string folder = "C:\\IMAGES\\" + std::string(69, 'A');  // 79 characters
  ASSERT_EQ(folder.size(), 79u);
  std::filesystem::create_directories(ImagePath(std::string(69, 'A')));
  std::ofstream(WorkPath("USRFL.ZEL")) << "KORV user file\r\nstation 1\r\nImages     : " << folder
                                       << "\r\nPrograms: C:\\KORV\r\n5\r\n6\r\n7\r\n8\r\n";
  Image(std::string(69, 'A') + "/PIC.TGA", OneColour(4, 4, {9, 8, 7}));
  const std::string script = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) +
                             ClickField(3) + "type OUT\nkey Enter\nkey Enter\nsnap " +
                             Path("long.png") + "\ntype n\n";
  const ProgramRun run = Run(script, {"true"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Indexed ask = Snap("long.png");
  // The question as the box takes it, 80 characters, in rows of 56 (columns
  // 22 to 77; the box from column 20 to 79, pixel 632).
  const std::string line =
      (Title("TGA", "6RN") + ": " + folder + "\\PIC.TGA \x1A OUT.6RN").substr(0, 80);
  ExpectText(ask, 22, 13, line.substr(0, 56), 4, 7);
  ExpectText(ask, 22, 14, line.substr(56), 4, 7);
  ExpectText(ask, 22, 15, "OK to proceed?", 4, 7);
  ExpectText(ask, 33, 19, "Yes", 14, 2);  // column 20 + 14 - 1
  ExpectText(ask, 61, 19, "No", 14, 4);   // column 20 + 42 - 1
  for (int y = 100; y <= 210; y += 10) {
    EXPECT_EQ(ask.pixels[size_t(y * 640 + 632)], 14u) << "the yellow right edge, row " << y;
    for (int x = 633; x < 640; ++x) EXPECT_EQ(ask.pixels[size_t(y * 640 + x)], 0u) << x << "," << y;
  }
}

TEST_F(ImgconvTest, AKeyBetweenTwoFilesEndsTheBatch) {
  for (int n = 1; n <= 2; ++n) Image("S" + std::to_string(n) + ".TGA", OneColour(3, 4, {5, 5, 5}));
  // After OK: the batch's key check, then one poll a row of the 4-row
  // first picture; the key arrives at the check before the second.
  const std::string script = SeriesOf("S", true) + ClickField(5) + "type T\nkey Enter\n" +
                             "key Enter\nafter 5 polls\ntype x\n";
  const ProgramRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(HasImage("T1.6RN"));
  EXPECT_FALSE(HasImage("T2.6RN"));
}

TEST_F(ImgconvTest, EscLeavesTheFormWithoutConverting) {
  Image("PIC.TGA", OneColour(4, 4, {9, 8, 7}));
  const ProgramRun run = Run(ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) +
                             ClickField(3) + "type OUT\nkey Enter\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(HasImage("OUT.6RN"));
  EXPECT_EQ(ReadLog(), "kovremat.com\ns.exe 10\n");
}

TEST_F(ImgconvTest, LastBelowFirstGoesUpwardToTheFirstMissingNumber) {
  for (int n = 1; n <= 3; ++n) Image("P" + std::to_string(n) + ".TGA", OneColour(2, 2, {1, 1, 1}));
  // First 2, last 1: from 2 upward until 4 is missing.
  const std::string script = SeriesOf("P", true) + ClickField(5) + "type Q\nkey Enter\n" +
                             ClickField(3) + "type 2\nkey Enter\n" + kAfterNumber + ClickField(4) +
                             "type 1\nkey Enter\n" + kAfterNumber +
                             "key Enter\nafter 100 polls\nkey Enter\n";
  const ProgramRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  // The outputs are numbered from the output's own first (1, as found).
  EXPECT_TRUE(HasImage("Q1.6RN"));
  EXPECT_TRUE(HasImage("Q2.6RN"));
  EXPECT_FALSE(HasImage("Q3.6RN")) << "P4 is missing";
}

// First slid, then typed while the pointer rests where the slide left it;
// Last slid with a middle click on the way, which does not end the slide.
TEST_F(ImgconvTest, SeriesNumbersTypedAfterASlideOrSlidPastAMiddleClickAreKept) {
  std::map<int, Picture> pictures;
  for (int n = 1; n <= 3; ++n) {
    pictures[n] = BandsAndNoise(uint16_t(4 + n), 3, uint32_t(n));
    Image("P" + std::to_string(n) + ".TGA", pictures[n]);
  }
  auto at = [](int field, int x) {
    return "move " + std::to_string(x) + " " + std::to_string(10 * FieldRow(field) - 2) + "\n";
  };
  const std::string script =
      SeriesOf("P", true) + ClickField(5) + "type Q\nkey Enter\n" + ClickField(3) +
      "after 1 polls\n" + at(3, 600) + "type 2\nafter 3 polls\nkey Enter\n" + kAfterNumber +
      ClickField(4) + "after 1 polls\n" + at(4, 320) + "click middle\nafter 1 polls\n" + at(4, 0) +
      "click left\n" + kAfterNumber + "key Enter\nafter 100 polls\nkey Enter\n";
  const ProgramRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  // First 2, Last 1: from 2 upward until 4 is missing, numbered from 1.
  EXPECT_EQ(ImageFile("Q1.6RN"), Expected6rn(pictures[2], true));
  EXPECT_EQ(ImageFile("Q2.6RN"), Expected6rn(pictures[3], true));
  EXPECT_FALSE(HasImage("Q3.6RN"));
}

TEST_F(ImgconvTest, TheEditorsRefuseWhatTheFormCannotTake) {
  for (int n = 1; n <= 3; ++n) Image("P" + std::to_string(n) + ".TGA", OneColour(2, 2, {1, 1, 1}));
  // A minus between digits is wiped and the editor starts again; the
  // output name keeps its first eight characters.
  const std::string script = SeriesOf("P", true) + ClickField(5) + "type ABCDEFGHI\nkey Enter\n" +
                             ClickField(4) + "type 1-2\nkey Enter\n" + "type 2\nkey Enter\n" +
                             kAfterNumber + "key Enter\n";
  const ProgramRun run = Run(script);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(HasImage("ABCDEFGH1.6RN"));
  EXPECT_TRUE(HasImage("ABCDEFGH2.6RN"));
  EXPECT_FALSE(HasImage("ABCDEFGH3.6RN")) << "last was edited to 2";
}

TEST_F(ImgconvTest, ThePeekAtTheTitleShowsTheScreenBeneathUntilAKey) {
  const ProgramRun run = Run("click left 200 95\nsnap " + Path("peek.png") + "\ntype z\nsnap " +
                             Path("back.png") + "\nkey Esc\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const Indexed peek = Snap("peek.png"), back = Snap("back.png");
  const std::string title = Title("6RN", "TGA");
  const int column = (20 + 57 - int(title.size())) / 2 + 1;
  EXPECT_EQ(Region(peek, TextArea(column, kTitleRow, title.size())),
            std::vector<uint32_t>(8 * title.size() * 8, 0))
      << "the form is gone while the user looks beneath it";
  ExpectText(back, column, kTitleRow, title, 15, 1);
}

TEST_F(ImgconvTest, EveryWaitEndsWhenTheScriptIsUsedUp) {
  const std::string waits[] = {
      "",                                                // the form
      ClickField(1),                                     // the text editor
      SeriesOf("X", false) + ClickField(3),              // the number editor
      ClickField(1) + "type X\nkey Enter\nkey Enter\n",  // the missing-file box
  };
  for (const std::string& script : waits) {
    const ProgramRun run = Run(script);
    EXPECT_EQ(run.status, 86) << script << run.errors;
  }
}

TEST_F(ImgconvTest, TheSnapshotNeverLandsOnAFileTheProgramReads) {
  const Picture picture = OneColour(4, 4, {9, 8, 7});
  Image("PIC.TGA", picture);
  const std::string convert = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) +
                              ClickField(3) + "type OUT\nkey Enter\nkey Enter\n";
  const struct {
    std::string snapshot;
    std::string script;
  } cases[] = {{ImagePath("PIC.TGA"), convert}, {WorkPath("USRFL.ZEL"), ""}};
  for (const auto& c : cases) {
    const std::string before = korv::testing::ReadText(c.snapshot);
    const ProgramRun run = Run(c.script, {}, {"PC_SNAPSHOT=" + c.snapshot});
    EXPECT_EQ(run.status, 87) << c.snapshot << run.errors;
    EXPECT_NE(run.errors.find("PC_SNAPSHOT"), std::string::npos) << run.errors;
    EXPECT_EQ(korv::testing::ReadText(c.snapshot), before) << c.snapshot;
  }
  EXPECT_FALSE(HasImage("OUT.6RN"));
}

// ---- Start-up ----------------------------------------------------------

// Each stop of the program's own beside its message and the status it ends
// with; the user's own Esc hands over to s.exe, which ends with 0 here.
TEST_F(ImgconvTest, EachStopEndsWithItsOwnStatus) {
  Image("PIC.TGA", OneColour(4, 4, {9, 8, 7}));  // for the conversion the memory failure stops
  const std::string convert = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) +
                              ClickField(3) + "type OUT\nkey Enter\nkey Enter\n";
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> environment;
    const char* removed;  // a file of the installation taken away first, or nullptr
    std::string message;  // on the terminal
    int status;
  };
  const std::vector<std::string> asSetUp,
      vga = {"DISPLAYCFG=VGA"}, noMouse = {"PC_MOUSE=none"}, noXms = {"PC_XMS_KB=0"},
      fiveKbXms = {"PC_XMS_KB=5"}, noDisplay = {"PC_SCREEN=window", "-DISPLAY", "-WAYLAND_DISPLAY"};
  const Case cases[] = {
      {"Esc", "key Esc\n", asSetUp, nullptr, "", kExitDone},
      {"DISPLAYCFG", "", vga, nullptr,
       "The environmental variable DISPLAYCFG is not set correctly\n", kExitDisplayCfgNotSet},
      {"USRFL.ZEL", "", asSetUp, "USRFL.ZEL", "The file USRFL.ZEL is missing from C:\\WORK.",
       kExitUserFileMissing},
      {"mouse", "", noMouse, nullptr,
       "Mouse driver not loaded or mouse not connected, system halted\n", kExitNoMouseDriver},
      // The form's window needs extended memory.
      {"kit", "type k\n", noXms, nullptr, "Error -8 has occurred in a gx procedure\n",
       kExitKitError},
      // A window demanded with no display.
      {"kit halt", "type k\n", noDisplay, nullptr, "gxinit error=-3 Halting!\n", kExitKitHalt},
      // The key for the failure screen waits: one waiting before the file ends the batch.
      {"memory", convert + "after 50 polls\ntype k\n", fiveKbXms, nullptr,
       "Memory failure on host computer: less than 6 KB of extended memory is free\n",
       kExitMemoryFailure},
      {"chain", "key Esc\ntype k\n", asSetUp, "s.exe", "Failure to chain: s.exe 10  doserror = 2\n",
       kExitChainFailed},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string aside = Path("aside");
    if (c.removed) std::filesystem::rename(WorkPath(c.removed), aside);
    const ProgramRun run = Run(c.script, {}, c.environment);
    if (c.removed) std::filesystem::rename(aside, WorkPath(c.removed));
    EXPECT_EQ(run.status, c.status) << run.output << run.errors;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_FALSE(HasImage("OUT.6RN"));
  }
}

TEST_F(ImgconvTest, DisplayCfgMustBeSvgaOrSvga24InAnyCase) {
  ProgramRun run = Run("key Esc\n", {}, {"DISPLAYCFG=svga24"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadLog(), "kovremat.com\ns.exe 10\n");
  for (const char* value : {"DISPLAYCFG=VGA", "-DISPLAYCFG"}) {
    std::filesystem::remove(WorkPath("log.txt"));
    run = Run("", {}, {value});
    EXPECT_EQ(run.status, kExitDisplayCfgNotSet) << value;
    EXPECT_EQ(run.output,
              "The environmental variable DISPLAYCFG is not set correctly\n"
              "The allowable values for DISPLAYCFG are SVGA and SVGA24.\n"
              "System halted, check your installation procedure.\n")
        << value;
    EXPECT_FALSE(std::filesystem::exists(WorkPath("log.txt"))) << "nothing ran";
    EXPECT_FALSE(std::filesystem::exists(Path("end.png"))) << "no graphics at all";
  }
}

TEST_F(ImgconvTest, HelpSaysHowToRunIt) {
  const ProgramRun run = Run("", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind("imgconv [true]", 0), 0u) << run.output;
  EXPECT_EQ(ReadLog(), "") << "nothing started";
}

TEST_F(ImgconvTest, AMissingUserFileIsExplainedOnTheTextScreen) {
  std::filesystem::remove(WorkPath("USRFL.ZEL"));
  const ProgramRun run = Run("");
  EXPECT_EQ(run.status, kExitUserFileMissing) << run.errors;
  EXPECT_EQ(run.output,
            "The file USRFL.ZEL is missing from C:\\WORK. This program can not continue\n"
            "without USRFL.ZEL. Check the installation procedure for KORV.\n");
  EXPECT_EQ(ReadLog(), "") << "neither kovremat.com nor s.exe ran";
}

TEST_F(ImgconvTest, AMissingOrShortDefaultsFileIsTheRunTimeErrorStop) {
  const struct {
    int size;  // -1: no file
    int status;
  } cases[] = {{-1, 2}, {302, 100}};
  for (auto c : cases) {
    std::filesystem::remove(WorkPath("DEFAULTS.ZEL"));
    if (c.size >= 0) WriteFile(WorkPath("DEFAULTS.ZEL"), std::vector<uint8_t>(size_t(c.size)));
    const ProgramRun run = Run("");
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.output.find("Runtime error " + std::to_string(c.status) + " at "),
              std::string::npos)
        << run.output;
  }
}

TEST_F(ImgconvTest, WithoutAMouseDriverTheMouseChosenHaltsTheSystem) {
  const ProgramRun run = Run("", {}, {"PC_MOUSE=none"});
  EXPECT_EQ(run.status, kExitNoMouseDriver);
  EXPECT_EQ(run.output, "Mouse driver not loaded or mouse not connected, system halted\n");
  // The tablet is never looked for.
  const ProgramRun tablet = Run("key Esc\n", {}, {"PC_MOUSE=none", "ZEL=T510C TCOM2"});
  EXPECT_EQ(tablet.status, 0) << tablet.errors;
  EXPECT_EQ(ReadLog(), "kovremat.com\ns.exe 10\n");
}

TEST_F(ImgconvTest, AKovrematThatCannotRunIsReportedAndStartUpGoesOn) {
  std::filesystem::remove(ProgramPath("kovremat.com"));
  const ProgramRun run = Run("snap " + Path("failed.png") + "\ntype k\nkey Esc\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "\a");
  const Indexed failed = Snap("failed.png");
  // The notice lines go below the kit's position, at text rows 2 and 3.
  EXPECT_EQ(Region(failed, {0, 10, 8 * 19 - 1, 17}), KitText(0, 10, "Failure to Execdos:", 15, 0));
  const std::string report = "C:\\KORV\\kovremat.com execdoserror = 2";
  EXPECT_EQ(Region(failed, {16, 20, 16 + 8 * int(report.size()) - 1, 27}),
            KitText(16, 20, report, 15, 0));
  EXPECT_EQ(ReadLog(), "s.exe 10\n");
}

TEST_F(ImgconvTest, ASnapshotThatCannotBeWrittenEndsTheRunBeforeTheChain) {
  const ProgramRun run = Run("key Esc\n", {}, {"PC_SNAPSHOT=/dev/full"});
  EXPECT_EQ(run.status, 88);
  EXPECT_NE(run.errors.find("PC_SNAPSHOT"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadLog(), "kovremat.com\n") << "s.exe is not started";
}

TEST_F(ImgconvTest, TheChainHandsOverToSExeOrSaysWhyNot) {
  std::filesystem::remove(WorkPath("s.exe"));
  const ProgramRun run = Run("key Esc\ntype k\n");
  EXPECT_EQ(run.status, kExitChainFailed) << run.errors;
  EXPECT_EQ(run.output, "Failure to chain: s.exe 10  doserror = 2\n");
  EXPECT_EQ(ReadLog(), "kovremat.com\n");
}

}  // namespace
}  // namespace imgconv::testing
