// ttf2kq run in this process on small fonts built for each case: the
// command line, the cmap choices, composite and empty glyphs, and every
// error exit with its message, its code and no KQ file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/tests/run_program.h"
#include "ttf2kq/files.h"
#include "ttf2kq/tests/font_builder.h"
#include "ttf2kq/tests/kq_reader.h"
#include "ttf2kq/tests/test_support.h"

namespace ttf2kq::testing {
namespace {

// Character indexes in the file's order.
constexpr int kIndexOfA = 0;
constexpr int kIndexOfB = 1;
constexpr int kIndexOfO = 14;
// 52 letters, 10 digits and 26 signs come before the space, which gives it index 88.
constexpr int kIndexOfSpace = 88;

// A size above the present one would pad the data with zero bytes, so a case that means to
// truncate must pass a smaller one.
Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// Removes everything in the current folder, so it may be called only after SetUp has made the
// scratch folder the current one.
void ClearFolder() {
  for (const std::string& name : FolderNames(".")) std::filesystem::remove_all(name);
}

// Half the width of a squares font's glyph g, as word 10 of its record.
int SquareGlyphOf(const KqRecord& record) {
  // Glyph g is a square of side 2g + 10, halved to g + 5 in the record: glyph 36 has side 82,
  // stores 41 and gives back 36. This lets a test tell which glyph a character was mapped to.
  return record.Word(10) - 5;
}

// Runs each test with its own scratch folder as the current folder, so relative file names and the
// listings of "." see only what that test made.
class Ttf2kqRun : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    // A PC_DRIVES setting from outside could change how file names are resolved; only a test that
    // sets its own mapping should have one.
    unsetenv("PC_DRIVES");
  }
  void TearDown() override {
    // Leaves the scratch folder before folder_ is destroyed and removes it. Otherwise the next
    // test would start in a current folder that is gone.
    std::filesystem::current_path(previous_);
    unsetenv("PC_DRIVES");
  }

  // Writes the font as font.ttf, converts it to font.fnt and reads it back.
  RunResult Convert(const TestFont& font, KqFont& kq) {
    WriteFile("font.ttf", font.Build());
    RunResult result = RunInProcess({"font.ttf"});
    // A failed run leaves kq as it was, so callers check exitCode before they look at the records.
    if (result.exitCode == 0) ReadKq(ReadFile("font.fnt"), kq);
    return result;
  }

  ScratchFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(Ttf2kqRun, SquaresFontConvertsEveryCharacter) {
  KqFont kq;
  RunResult result = Convert(SquaresFont(), kq);
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "95 characters mapped\n");
  ASSERT_EQ(kq.records.size(), 95u);
  // The field is filled with spaces to 92 bytes: 7 for the name and 85 more. The name ends in .kq
  // although the file itself is font.fnt.
  EXPECT_EQ(kq.nameField, "font.kq" + std::string(85, ' '));
  for (int i = 0; i < 95; ++i) {
    const KqRecord& record = kq.records[i];
    ASSERT_EQ(record.points.size(), 5u) << i;  // a square is four points and the line back
    // The font maps a character code to the glyph 29 below it: "A" (65) is glyph 36 and the space
    // (32) is glyph 3. The string lists the characters in record order.
    EXPECT_EQ(SquareGlyphOf(record),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890"
              "$.:,;'`!?/()[]&*\"@#+-={}%\\ ~<>^|_"[i] -
                  29);
  }
  // Glyph 36 ("A"): square from (10, 0) of side 82, advance 172.
  const KqRecord& a = kq.records[kIndexOfA];
  // Half the advance, 172 / 2 = 86; the next word is half of xMin, 10 / 2 = 5.
  EXPECT_EQ(a.Word(8), 86);
  EXPECT_EQ(a.Word(9), 5);
  // Half the room to the right of the square: its right edge is at 10 + 82 = 92, which leaves 80
  // of the advance and 40 after halving.
  EXPECT_EQ(a.Word(11), (172 - 92) / 2);
  // X counts from the left edge of the box, starting at 1: the right edge gives 92 / 2 - 10 / 2 +
  // 1 = 42. The top gives 82 / 2 + 1 = 42 as well.
  EXPECT_EQ(a.points, (std::vector<KqPoint>{{-1, 1}, {1, -42}, {42, -42}, {42, -1}, {1, -1}}));
}

TEST_F(Ttf2kqRun, CommandLineNamesTheFiles) {
  // A name without an extension gets .ttf or .fnt, and one that has an extension keeps it. A
  // missing output name is formed from the input name with .fnt in place of its extension. The
  // third word silences the run even when it is "x" and not "-s".
  struct Case {
    std::vector<std::string> words;
    const char* input;
    const char* output;
    bool silent;
  } cases[] = {
      {{"arial"}, "arial.ttf", "arial.fnt", false},
      {{"arial.ttf", "out"}, "arial.ttf", "out.fnt", false},
      {{"arial.ttf", "out.kq", "x"}, "arial.ttf", "out.kq", true},
      {{"Serif.Font"}, "Serif.Font", "Serif.fnt", false},
  };
  for (const Case& c : cases) {
    // The whole folder is compared below, so files of the previous case have to go first.
    ClearFolder();
    WriteFile(c.input, SquaresFont().Build());
    RunResult result = RunInProcess(c.words);
    EXPECT_EQ(result.exitCode, 0) << c.words[0];
    EXPECT_EQ(result.output, c.silent ? "" : "95 characters mapped\n") << c.words[0];
    std::vector<std::string> expected = {c.input, c.output};
    // FolderNames returns sorted names, and the order of input and output in that list differs
    // from case to case.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames("."), expected) << c.words[0];
  }
}

// Dots in the folders of a path are not the file's extension: the default
// names are formed from the file name alone, in DOS and host spelling.
TEST_F(Ttf2kqRun, DotsInFolderNamesAreNotExtensions) {
  std::filesystem::create_directory("fonts.d");
  WriteFile("fonts.d/arial.ttf", SquaresFont().Build());
  for (const std::string& word :
       {std::string("fonts.d/arial"), std::string("fonts.d\\arial.ttf"),
        std::string("../") + std::filesystem::current_path().filename().string() +
            "/fonts.d/arial"}) {
    // Without this the file from the previous word would satisfy the listing even if this run
    // wrote nothing. On the first pass there is nothing to remove, which is no error.
    std::filesystem::remove("fonts.d/arial.fnt");
    RunResult result = RunInProcess({word});
    EXPECT_EQ(result.exitCode, 0) << word;
    EXPECT_EQ(FolderNames("fonts.d"), (std::vector<std::string>{"arial.fnt", "arial.ttf"})) << word;
    // Catches an output that was written beside the folder because its name had been cut at the
    // dot in "fonts.d".
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{"fonts.d"}) << word;
  }
}

// None and four are the nearest counts outside the accepted one to three words.
TEST_F(Ttf2kqRun, WrongWordCountShowsUsage) {
  for (const auto& words :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c", "d"}}) {
    RunResult result = RunInProcess(words);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "Usage: ttf2kq fontname[.ttf] [fontname[.fnt]] [-s]\n");
  }
}

TEST_F(Ttf2kqRun, SameFileUnderTwoNamesIsRefusedAndLeftAlone) {
  Bytes font = SquaresFont().Build();
  WriteFile("a.ttf", font);
  // These differ from "a.ttf" as text and still name the same file, so comparing strings would not
  // be enough. The substr(5) drops the parent folder and its slash, which works only while the
  // scratch folder sits directly in a folder with a path as short as "/tmp/".
  for (const std::string& output : {std::string("A.TTF"), std::string("./a.ttf"),
                                    "../" + folder_.path().substr(5) + "/a.ttf"}) {
    RunResult result = RunInProcess({"a.ttf", output});
    EXPECT_EQ(result.exitCode, 2) << output;
    EXPECT_EQ(result.output, "Input and Output files must not be same name\n");
    EXPECT_EQ(FolderNames("."), std::vector<std::string>{"a.ttf"});
    // The refusal has to come before the output is opened for writing, or the font itself would be
    // lost.
    EXPECT_EQ(ReadFile("a.ttf"), font);
  }
}

TEST_F(Ttf2kqRun, FilesThatCannotBeOpened) {
  RunResult missing = RunInProcess({"none.ttf"});
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(missing.output, "Error opening input file: none.ttf\n");

  WriteFile("font.ttf", SquaresFont().Build());
  RunResult noFolder = RunInProcess({"font.ttf", "nowhere/x.fnt"});
  EXPECT_EQ(noFolder.exitCode, 4);
  EXPECT_EQ(noFolder.output, "Error opening output file: nowhere/x.fnt\n");
  // The input was opened by then, so this checks that the failed output left no partly written
  // file in the folder.
  EXPECT_EQ(FolderNames("."), std::vector<std::string>{"font.ttf"});
}

TEST_F(Ttf2kqRun, DosPathsGoThroughTheDrives) {
  std::filesystem::create_directory("fonts");
  WriteFile("fonts/TIMES.TTF", SquaresFont().Build());
  // Makes the scratch folder drive C. The folder on disk is "fonts" and the command line says
  // FONTS, so the lookup must also ignore case, for the input as well as for the output.
  setenv("PC_DRIVES", ("C=" + folder_.path()).c_str(), 1);
  RunResult result = RunInProcess({"C:\\FONTS\\TIMES.TTF", "C:\\FONTS\\TIMES.FNT"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  KqFont kq;
  ReadKq(ReadFile("fonts/TIMES.FNT"), kq);
  // "TIMES.kq" has 8 characters, so 84 spaces fill the 92 bytes. Drive and folder are not part of
  // the stored name.
  EXPECT_EQ(kq.nameField, "TIMES.kq" + std::string(84, ' '));
}

// An error exit after the KQ file was created must leave nothing behind.
struct FaultCase {
  // Becomes the name of the test, so it has to be unique and made of letters and digits only.
  const char* what;
  TestFont font;
  int exitCode;
  const char* message;
};

TestFont Without(const char* tag) {
  TestFont font = SquaresFont();
  font.missingTables = {tag};
  return font;
}

TestFont WithTable(const char* tag, Bytes table) {
  TestFont font = SquaresFont();
  font.replacedTables[tag] = std::move(table);
  return font;
}

TestFont WithGlyph(int glyph, Bytes data) {
  TestFont font = SquaresFont();
  font.glyphs[glyph] = std::move(data);
  return font;
}

Bytes BadMagicHead() {
  // The table has its full 54 bytes, so reading it succeeds and the magic number is what fails.
  Bytes head(54, 0);
  head[12] = 0x5F;  // the rest of the magic number is missing
  return head;
}

// The extra entry is needed because a glyph ends where the next one starts. With 196 bytes instead
// of 198 the read must stop at the table's own length.
Bytes CutLoca() {
  // Highest glyph 97 ('~'): 99 short entries needed, 98 there.
  Bytes loca(2 * 98, 0);
  return loca;
}

// Any glyph that starts 16 bytes or more into the table lands above 0xFFFFFFFF. That is reported
// as a seek error, before the position is compared with the file size.
TestFont FarGlyf() {
  TestFont font = SquaresFont();
  font.glyfOffset = 0xFFFFFFF0;  // glyph offsets push it past 4 GB
  return font;
}

// The cut subtable is the only one in the table, so the id of "V" lies past the table's end and
// the mapping stops there with a read error.
TestFont GlyphIdsBeyondTheCmap() {
  TestFont font = SquaresFont();
  Bytes format4 = Format4Cmap({{65, 90, 0, std::vector<uint16_t>(26, 40)}});
  format4.resize(format4.size() - 10);  // the ids of "V" to "Z" are cut off
  font.cmap = CmapTable({format4});
  return font;
}

// Unlike in FarGlyf the positions still fit in 32 bits and are merely past the end of the file,
// which gives the read error and not the seek error.
TestFont GlyfBeyondTheFile() {
  TestFont font = SquaresFont();
  font.glyfOffset = 0x00F00000;
  return font;
}

TestFont CutHmtx() {
  TestFont font = SquaresFont();
  // Room for 50 entries of 4 bytes, while glyph numbers go up to 97 and numberOfHMetrics is not
  // lowered to match.
  font.replacedTables["hmtx"] = Bytes(4 * 50, 0);
  return font;
}

TestFont GlyphBeyondLoca() {
  // Glyph 40000 never raises the highest glyph (compared as signed), so
  // its offsets are not there to read.
  TestFont font = SquaresFont();
  // The delta wraps to -25601 in 16 bits, and 65 - 25601 taken modulo 65536 is 40000 again. Read
  // as signed that is -25536.
  font.cmap = CmapTable({Format4Cmap({{65, 65, int16_t(40000 - 65), {}}})});
  return font;
}

class Faults : public Ttf2kqRun, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, EndWithTheirCodeAndNoKqFile) {
  const FaultCase& c = GetParam();
  WriteFile("font.ttf", c.font.Build());
  RunResult result = RunInProcess({"font.ttf"});
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.output, c.message);
  // The listing also rules out a temporary file under another name.
  EXPECT_EQ(FolderNames("."), std::vector<std::string>{"font.ttf"});

  // The silent run must keep the exit code and drop only the message.
  RunResult silent = RunInProcess({"font.ttf", "out.fnt", "-s"});
  EXPECT_EQ(silent.exitCode, c.exitCode);
  EXPECT_EQ(silent.output, "");
  EXPECT_EQ(FolderNames("."), std::vector<std::string>{"font.ttf"});
}

// FaultCase keeps just the pointer, so the text must live as long as the registered cases do.
const char kReadErrorText[] = "Error reading input file.  Aborting.\n";

// Codes 40 and 201 each stand for several faults, so for 40 the message is what tells hhea from
// glyf. A missing glyf table shows up only when the first glyph is fetched, after the other tables
// were read. In "zeroContours" the glyph has data but no contours, which is an error, while a
// glyph without data is not. In "pool" 3000 points at 14 bytes each need 42000 bytes, more than
// the 32768 there are.
INSTANTIATE_TEST_SUITE_P(
    Exits, Faults,
    ::testing::Values(
        FaultCase{"head", Without("head"), 10, "Missing head table.  Aborting.\n"},
        FaultCase{"magic", WithTable("head", BadMagicHead()), 11,
                  "Header magic number is incorrect.  Aborting.\n"},
        FaultCase{"cmap", Without("cmap"), 20, "Missing cmap table.  Aborting.\n"},
        FaultCase{"format6", WithTable("cmap", CmapTable({Format6Cmap(32, {1, 2, 3})})), 21,
                  "Can't find encoding table.  Aborting.\n"},
        FaultCase{"loca", Without("loca"), 30, "Missing loca table.  Aborting.\n"},
        FaultCase{"hhea", Without("hhea"), 40, "Missing hhea table.  Aborting.\n"},
        FaultCase{"hmtx", Without("hmtx"), 50, "Missing hmtx table.  Aborting.\n"},
        FaultCase{"glyf", Without("glyf"), 40, "Missing glyf table.  Aborting.\n"},
        FaultCase{"zeroContours", WithGlyph(37, Bytes(10, 0)), 60,
                  "Font is incomplete.  Aborted.\n"},
        FaultCase{"pool", WithGlyph(40, SimpleGlyph({Contour(3000, FontPoint{5, 5})})), 99,
                  "Failed malloc.  Aborting.\n"},
        FaultCase{"cutLoca", WithTable("loca", CutLoca()), 201, kReadErrorText},
        FaultCase{"cutHmtx", CutHmtx(), 201, kReadErrorText},
        FaultCase{"cutGlyph", WithGlyph(50, Cut(SquareGlyph(0, 0, 300), 20)), 201, kReadErrorText},
        FaultCase{"glyphBeyondLoca", GlyphBeyondLoca(), 201, kReadErrorText},
        FaultCase{"glyphIdsBeyondTheCmap", GlyphIdsBeyondTheCmap(), 201, kReadErrorText},
        FaultCase{"glyfBeyondTheFile", GlyfBeyondTheFile(), 201, kReadErrorText},
        FaultCase{"glyfPast4GB", FarGlyf(), 211, "Error seeking within input file.  Aborting.\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// A font that fails half-way leaves an older KQ file of the output's name
// as it was; a good one replaces it.
TEST_F(Ttf2kqRun, AnOlderKqFileStaysUntilTheNewOneIsComplete) {
  // Glyph 50 is "O", so the characters before it are sound and the fault appears in the middle of
  // the work.
  WriteFile("bad.ttf", WithGlyph(50, Cut(SquareGlyph(0, 0, 300), 20)).Build());
  WriteFile("good.ttf", SquaresFont().Build());
  WriteFile("out.fnt", {'o', 'l', 'd'});
  EXPECT_EQ(RunInProcess({"bad.ttf", "out.fnt", "-s"}).exitCode, 201);
  EXPECT_EQ(ReadFile("out.fnt"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(FolderNames("."), (std::vector<std::string>{"bad.ttf", "good.ttf", "out.fnt"}));
  EXPECT_EQ(RunInProcess({"good.ttf", "out.fnt", "-s"}).exitCode, 0);
  // The old content had 3 bytes, so a longer file shows that it was replaced.
  EXPECT_GT(ReadFile("out.fnt").size(), 3u);
  EXPECT_EQ(FolderNames("."), (std::vector<std::string>{"bad.ttf", "good.ttf", "out.fnt"}));
}

// A FIFO whose reader quits early: the run ends with the write or the
// seek error (a KQ file is written out of order, which a FIFO cannot
// take), whichever comes first, never by a signal nor a wait for ever.
TEST_F(Ttf2kqRun, AFifoWhoseReaderQuitsEndsWithAWriteOrSeekError) {
  WriteFile("good.ttf", SquaresFont().Build());
  ASSERT_EQ(mkfifo("out.fnt", 0600), 0);
  // Which of the two errors comes first depends on timing, so one run would not show much.
  for (int run = 0; run < 3; ++run) {
    // This needs a separate process, because a broken pipe signal would end the test program
    // itself. Opening a FIFO for writing waits for a reader, so head is started first in the
    // background, and its timeout keeps it from outliving a run that never opens the FIFO. The
    // folder's path stands in single quotes and must not contain one.
    const korv::testing::CommandLineRun result = korv::testing::RunCommandLine(
        "cd '" + folder_.path() + "' && (timeout 20 head -c1 out.fnt >/dev/null &); " +
        korv::testing::kBounded + "'" KORV_BIN "/ttf2kq' good.ttf out.fnt -s");
    EXPECT_TRUE(result.status == kWriteError || result.status == kOutputSeekError) << result.status;
  }
  // The FIFO existed before the run, and a failed run must not remove it.
  EXPECT_EQ(FolderNames("."), (std::vector<std::string>{"good.ttf", "out.fnt"}));
}

TEST_F(Ttf2kqRun, HelpIsShownWithStatusZero) {
  RunResult result = RunInProcess({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(result.output.rfind("Usage: ttf2kq fontname[.ttf] [fontname[.fnt]] [-s]\n", 0), 0u);
  EXPECT_NE(result.output.find("Exit status: 0 done"), std::string::npos);
  EXPECT_EQ(FolderNames("."), std::vector<std::string>{});
}

TEST_F(Ttf2kqRun, TruncatedFontsStopWithTheReadError) {
  Bytes font = SquaresFont().Build();
  // The sizes are an empty file, one byte less than the 12-byte offset table, a cut inside the
  // directory (six entries end at 12 + 96 = 108) and a cut among the tables.
  for (size_t size : {size_t{0}, size_t{11}, size_t{100}, font.size() / 2}) {
    WriteFile("font.ttf", Bytes(font.begin(), font.begin() + size));
    RunResult result = RunInProcess({"font.ttf", "out.fnt", "-s"});
    EXPECT_EQ(result.exitCode, 201) << size;
    EXPECT_FALSE(FileExists("out.fnt")) << size;
  }
}

TEST_F(Ttf2kqRun, Format0WinsOverFormat4WhicheverComesFirst) {
  // Format 4 maps everything to glyph 90; format 0 maps "A" to 36.
  Bytes format4 = Format4Cmap({{32, 126, 0, std::vector<uint16_t>(95, 90)}});
  for (bool format0First : {true, false}) {
    TestFont font = SquaresFont();
    Bytes format0 = Format0Cmap(AsciiMinus29());
    // Taking the first usable subtable in either order would fail one of the two passes, with
    // glyph 90 where 36 is expected.
    font.cmap = format0First ? CmapTable({format0, format4}) : CmapTable({format4, format0});
    KqFont kq;
    ASSERT_EQ(Convert(font, kq).exitCode, 0);
    EXPECT_EQ(SquareGlyphOf(kq.records[kIndexOfA]), 36) << format0First;
  }
}

TEST_F(Ttf2kqRun, Format4SegmentsMapThroughDeltaAndGlyphIds) {
  TestFont font = SquaresFont();
  std::vector<uint16_t> ids(26);
  for (int i = 0; i < 26; ++i) ids[i] = uint16_t(70 - i);  // "a" to glyph 70 + 5, "z" to 45 + 5
  // The format 6 subtable comes first and must be skipped. The segment from 200 to 220 lies above
  // the codes that format 4 enters in the character map, so it must not change the count.
  font.cmap =
      CmapTable({Format6Cmap(0, {1}),
                 Format4Cmap({{32, 96, -29, {}}, {97, 122, 5, ids}, {200, 220, -150, {}}})});
  KqFont kq;
  RunResult result = Convert(font, kq);
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(SquareGlyphOf(kq.records[kIndexOfA]), 36);  // 65 - 29
  EXPECT_EQ(SquareGlyphOf(kq.records[26]), 75);         // "a"
  EXPECT_EQ(SquareGlyphOf(kq.records[51]), 50);         // "z"
  // "{" and the signs above "z" have no segment: glyph 0.
  EXPECT_EQ(SquareGlyphOf(kq.records[kIndexOfSpace + 5]), 0);  // "|"
  // Codes 32 to 122 are 91 characters; the four from "{" to "~" stay unmapped.
  EXPECT_EQ(result.output, "91 characters mapped\n");
}

TEST_F(Ttf2kqRun, CodeInTwoSegmentsTakesTheFirstOnesGlyph) {
  TestFont font = SquaresFont();
  // If a later segment won, "A" would be glyph 65 from the second or 66 from the third instead of
  // 36.
  font.cmap = CmapTable({Format4Cmap({{65, 70, -29, {}}, {60, 80, 0, {}}, {65, 65, 1, {}}})});
  KqFont kq;
  RunResult result = Convert(font, kq);
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(SquareGlyphOf(kq.records[kIndexOfA]), 36);  // the first segment's
  EXPECT_EQ(SquareGlyphOf(kq.records['K' - 'A']), 75);  // only the second covers it
  EXPECT_EQ(result.output, "21 characters mapped\n");   // "<" to "@" and "A" to "P"
}

TEST_F(Ttf2kqRun, CompositeGlyphsGetTheSpaceAndAreReported) {
  TestFont font = SquaresFont();
  font.glyphs['O' - 29] = CompositeGlyph(3);
  KqFont kq;
  RunResult one = Convert(font, kq);
  ASSERT_EQ(one.exitCode, 0);
  EXPECT_EQ(one.output, "Warning: replaced 1 complex glyph with a blank.\n95 characters mapped\n");
  const KqRecord& o = kq.records[kIndexOfO];
  const KqRecord& space = kq.records[kIndexOfSpace];
  // 101 + 14 = 115: the number in the record must not be copied along with the rest of the space.
  EXPECT_EQ(o.Word(3), 101 + kIndexOfO);  // keeps its own number
  EXPECT_EQ(std::vector<int16_t>(o.words.begin() + 4, o.words.end()),
            std::vector<int16_t>(space.words.begin() + 4, space.words.end()));

  font.glyphs['B' - 29] = CompositeGlyph(3);
  // Fills kq again, so the references o and space from the first run are not used after this.
  RunResult two = Convert(font, kq);
  ASSERT_EQ(two.exitCode, 0);
  EXPECT_EQ(two.output, "Warning: replaced 2 complex glyphs with blanks.\n95 characters mapped\n");
}

// An empty record: no contours, no points, the advance width kept.
void ExpectBlank(const KqRecord& record, int advance) {
  EXPECT_EQ(record.Word(7), 0);
  EXPECT_EQ(record.Word(8), advance / 2);
  // With an empty box nothing is taken off the advance, so the room to the right is all of it and
  // equals word 8.
  EXPECT_EQ(record.Word(11), advance / 2);
  EXPECT_EQ(record.Word(18), 2);
  EXPECT_TRUE(record.points.empty());
}

TEST_F(Ttf2kqRun, EmptyGlyphsBecomeBlankRecords) {
  TestFont font = SquaresFont();
  font.glyphs[' ' - 29].clear();  // the space, as fonts have it
  font.glyphs['B' - 29].clear();
  font.glyphs['O' - 29] = CompositeGlyph(3);  // replaced by the empty space
  KqFont kq;
  RunResult result = Convert(font, kq);
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "Warning: replaced 1 complex glyph with a blank.\n95 characters mapped\n");
  // The blank made from the space's own data and the one for "B" keep their own advances. "O"
  // takes the space's, because it is the space's record that replaces it. Only "O" counts in the
  // warning.
  ExpectBlank(kq.records[kIndexOfSpace], font.advanceWidths[' ' - 29]);
  ExpectBlank(kq.records[kIndexOfB], font.advanceWidths['B' - 29]);
  ExpectBlank(kq.records[kIndexOfO], font.advanceWidths[' ' - 29]);
}

TEST_F(Ttf2kqRun, CompositeSpaceGivesBlankRecords) {
  TestFont font = SquaresFont();
  // Here the replacement itself cannot be converted, so the blank has to be made without an
  // outline. The space counts as replaced too, which makes two.
  font.glyphs[' ' - 29] = CompositeGlyph(3);
  font.glyphs['O' - 29] = CompositeGlyph(3);
  KqFont kq;
  RunResult result = Convert(font, kq);
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output,
            "Warning: replaced 2 complex glyphs with blanks.\n95 characters mapped\n");
  ExpectBlank(kq.records[kIndexOfSpace], font.advanceWidths[' ' - 29]);
  ExpectBlank(kq.records[kIndexOfO], font.advanceWidths[' ' - 29]);
}

TEST_F(Ttf2kqRun, LongAndShortLocaGiveTheSameFile) {
  TestFont font = SquaresFont();
  // An off-curve point brings a curve into the comparison as well as the straight lines of the
  // squares.
  font.glyphs[50] = SimpleGlyph({{{0, 0}, {300, 700, false}, {600, 0}}});
  WriteFile("short.ttf", font.Build());
  font.longLoca = true;
  WriteFile("long.ttf", font.Build());
  ASSERT_EQ(RunInProcess({"short.ttf", "x", "-s"}).exitCode, 0);
  ASSERT_EQ(RunInProcess({"long.ttf", "y", "-s"}).exitCode, 0);
  Bytes shortKq = ReadFile("x.fnt"), longKq = ReadFile("y.fnt");
  // The two outputs have different names, and the name is stored within the first 98 bytes, so the
  // comparison starts after them.
  EXPECT_EQ(std::vector<uint8_t>(shortKq.begin() + 98, shortKq.end()),
            std::vector<uint8_t>(longKq.begin() + 98, longKq.end()));
}

TEST_F(Ttf2kqRun, GlyphsPastTheMetricsShareTheLastAdvance) {
  TestFont font = SquaresFont();
  // The last advance read is then glyph 39's, and "a" (97 - 29 = 68) must get it in place of its
  // own.
  font.numberOfHMetrics = 40;  // glyphs 0 to 39 have their own advance
  KqFont kq;
  ASSERT_EQ(Convert(font, kq).exitCode, 0);
  EXPECT_EQ(kq.records[kIndexOfA].Word(8), font.advanceWidths[36] / 2);
  EXPECT_EQ(kq.records[kIndexOfB].Word(8), font.advanceWidths[37] / 2);
  EXPECT_EQ(kq.records[26].Word(8), font.advanceWidths[39] / 2);  // "a", glyph 68
}

}  // namespace
}  // namespace ttf2kq::testing
