// The built program on fonts Debian ships: each converts with exit code 0
// into a KQ file whose structure holds, and the points of several
// characters agree with the outline FreeType reads from the same font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <filesystem>

#include "ttf2kq/tests/kq_reader.h"
#include "ttf2kq/tests/test_support.h"

namespace ttf2kq::testing {
namespace {

// The order is that of the records: a character's index here is its index in KqFont::records, so
// "A" is record 0 and "B" record 1.
constexpr std::string_view kCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890"
    "$.:,;'`!?/()[]&*\"@#+-={}%\\ ~<>^|_";

// The KQ points FreeType's reading of a simple glyph should give: each
// point and midpoint halved toward zero, relative to the halved box.
std::vector<KqPoint> ExpectedPoints(const FT_Outline& outline, const FT_BBox& box) {
  // Integer division drops the remainder toward zero, as in -3 to -1. Coordinates are halved
  // before midpoints are taken, and the order matters: 3 and 5 halve to 1 and 2 with midpoint 1,
  // while their own midpoint 4 would halve to 2.
  auto halved = [](FT_Pos v) { return static_cast<int>(v / 2); };
  int left = halved(box.xMin), bottom = halved(box.yMin);
  // Measuring from the halved box corner and adding 1 keeps both magnitudes at 1 or more, so the
  // signs, which carry the point's role, are never lost on a zero.
  auto at = [&](int hx, int hy, int signX, int signY) {
    return KqPoint{int16_t(signX * (hx - left + 1)), int16_t(signY * (hy - bottom + 1))};
  };
  std::vector<KqPoint> points;
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    int last = outline.contours[c];
    for (int k = first; k <= last; ++k) {
      int x = halved(outline.points[k].x), y = halved(outline.points[k].y);
      bool start = k == first;
      if (FT_CURVE_TAG(outline.tags[k]) == FT_CURVE_TAG_ON) {
        // Signs (-, +) open a contour and (+, -) mark a line or curve end. An off-curve point
        // gives four entries: midpoint, control point (+, +) or (-, -) when it comes first,
        // marker, midpoint.
        points.push_back(start ? at(x, y, -1, 1) : at(x, y, 1, -1));
      } else {
        // The contour is closed, so the neighbours wrap around: the first point follows the last.
        int p = start ? last : k - 1, q = k == last ? first : k + 1;
        int px = halved(outline.points[p].x), py = halved(outline.points[p].y);
        int qx = halved(outline.points[q].x), qy = halved(outline.points[q].y);
        points.push_back(at((px + x) / 2, (py + y) / 2, 1, -1));
        points.push_back(start ? at(x, y, -1, -1) : at(x, y, 1, 1));
        points.push_back({-500, -1000});
        points.push_back(at((x + qx) / 2, (y + qy) / 2, 1, -1));
      }
    }
    // Each contour ends with a line back to its first point, so it has one entry more than its
    // points alone give.
    points.push_back(at(halved(outline.points[first].x), halved(outline.points[first].y), 1, -1));
    first = last + 1;
  }
  return points;
}

// Opens the font named by the parameter in FreeType. A font that is not installed skips its test
// instead of failing it.
class RealFont : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    ASSERT_EQ(FT_New_Face(library_, GetParam(), 0, &face_), 0);
  }
  // Runs after a skipped or failed SetUp too, hence the null checks. The face goes first because
  // FT_Done_FreeType also destroys the faces of its library.
  void TearDown() override {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  // FT_LOAD_NO_RECURSE keeps FreeType from resolving a composite into a plain outline, so its
  // format still shows. The call overwrites the face's glyph slot, so a caller must load the glyph
  // again before reading its outline.
  bool IsComposite(char c) {
    FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<unsigned char>(c));
    return FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
           face_->glyph->format == FT_GLYPH_FORMAT_COMPOSITE;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

TEST_P(RealFont, ConvertsToAValidKqFileThatAgreesWithFreeType) {
  ScratchFolder folder;
  std::filesystem::copy_file(GetParam(), folder / "font.ttf");
  RunResult result = RunProgram(folder.path(), {"font.ttf", "font.fnt"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  KqFont kq;
  ReadKq(ReadFile(folder / "font.fnt"), kq);
  // A fatal failure inside ReadKq ends only ReadKq, so the count is checked here before records
  // are indexed.
  ASSERT_EQ(kq.records.size(), 95u);

  int composites = 0;
  for (char c : kCharacters) composites += IsComposite(c);
  std::string report = "95 characters mapped\n";
  // The program's whole output is compared, so the warning has to match in its singular or plural
  // wording and come before the count.
  if (composites == 1) report = "Warning: replaced 1 complex glyph with a blank.\n" + report;
  if (composites > 1) {
    report = "Warning: replaced " + std::to_string(composites) + " complex glyphs with blanks.\n" +
             report;
  }
  EXPECT_EQ(result.output, report);

  int compared = 0;
  for (char c : std::string_view("AOgs&@%Q8")) {
    // A composite is written as a blank, so it has no outline to compare.
    if (IsComposite(c)) continue;
    FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<unsigned char>(c));
    // FT_LOAD_NO_SCALE gives advance, box and points in font units, the units of the halved values
    // in the record.
    ASSERT_EQ(FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE), 0);
    const FT_Outline& outline = face_->glyph->outline;
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const KqRecord& record = kq.records[kCharacters.find(c)];
    EXPECT_EQ(record.Word(8), face_->glyph->metrics.horiAdvance / 2) << c;
    EXPECT_EQ(record.Word(9), box.xMin / 2) << c;
    EXPECT_EQ(record.Word(14), box.yMin / 2) << c;
    EXPECT_EQ(record.Word(15), box.yMax / 2) << c;
    EXPECT_EQ(record.contourPointCounts.size(), size_t(outline.n_contours)) << c;
    EXPECT_EQ(record.points, ExpectedPoints(outline, box)) << c;
    ++compared;
  }
  // Without a minimum, a font with mostly composite glyphs would pass with hardly anything
  // compared.
  EXPECT_GE(compared, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Debian, RealFont,
    ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                      "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
                      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                      "/usr/share/fonts/truetype/liberation/LiberationMono-Italic.ttf",
                      "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
                      "/usr/share/fonts/truetype/freefont/FreeSansBoldOblique.ttf"),
    [](const auto& info) {
      // Test names may not contain "-", so DejaVuSerif-Bold.ttf becomes DejaVuSerifBold.
      std::string name = std::filesystem::path(info.param).stem().string();
      std::erase(name, '-');
      return name;
    });

TEST(Ttf2kqProgram, WrongWordCountPrintsUsageAndExits1) {
  ScratchFolder folder;
  RunResult result = RunProgram(folder.path(), {});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Usage: ttf2kq fontname[.ttf] [fontname[.fnt]] [-s]\n");
}

TEST(Ttf2kqProgram, MissingTableLeavesNoOutput) {
  ScratchFolder folder;
  TestFont font = SquaresFont();
  font.missingTables = {"loca"};
  WriteFile(folder / "font.ttf", font.Build());
  RunResult result = RunProgram(folder.path(), {"font"});
  EXPECT_EQ(result.exitCode, 30);
  EXPECT_EQ(result.output, "Missing loca table.  Aborting.\n");
  // The listing shows that neither an output file nor a temporary one stays behind after the
  // abort.
  EXPECT_EQ(FolderNames(folder.path()), std::vector<std::string>{"font.ttf"});
}

}  // namespace
}  // namespace ttf2kq::testing
