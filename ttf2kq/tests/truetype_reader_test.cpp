// The TrueType reader on its own: a fault comes back to the caller as the
// message and exit code the program ends with, and nothing has ended yet.
#include "ttf2kq/truetype_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "ttf2kq/files.h"
#include "ttf2kq/tests/font_builder.h"
#include "ttf2kq/tests/test_support.h"

namespace ttf2kq::testing {
namespace {

// Every test runs inside its own scratch folder, so the relative name font.ttf cannot meet a file
// from elsewhere.
class TrueTypeReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    // The input is closed before the folder is left. FaultsComeBackWithTheirMessageAndCode has
    // closed it already by then, so closing twice in a row has to succeed.
    ASSERT_TRUE(CloseFiles());
    std::filesystem::current_path(previous_);
  }
  // Opens the font as the run's input.
  void Open(const TestFont& font) {
    WriteFile("font.ttf", font.Build());
    BeginRun(true);
    ASSERT_TRUE(OpenInput("font.ttf"));
  }

  ScratchFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(TrueTypeReaderTest, FaultsComeBackWithTheirMessageAndCode) {
  struct Case {
    const char* what;
    TestFont font;
    std::string text;
    int code;
  };
  TestFont noCmap = SquaresFont(), onlyFormat6 = SquaresFont(), cutLoca = SquaresFont();
  noCmap.missingTables = {"cmap"};
  onlyFormat6.replacedTables["cmap"] = CmapTable({Format6Cmap(32, {1, 2, 3})});
  // The squares font needs loca entries for glyphs 0 to 98, which is 198 bytes in short form.
  // Three bytes therefore fail the read in ReadLoca.
  cutLoca.replacedTables["loca"] = Bytes(3, 0);
  const Case cases[] = {
      {"no cmap", noCmap, "Missing cmap table.  Aborting.\n", 20},
      {"only format 6", onlyFormat6, "Can't find encoding table.  Aborting.\n", 21},
      {"cut loca", cutLoca, "Error reading input file.  Aborting.\n", 201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.font);
    FontTables tables;
    const korv::Status read = ReadFontTables(tables);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.GetError().text, c.text);
    EXPECT_EQ(read.GetError().code, c.code);
    // The next pass writes and opens font.ttf again, so this input must be closed first.
    ASSERT_TRUE(CloseFiles());
  }
}

TEST_F(TrueTypeReaderTest, AGlyphBeyondTheOffsetsReadIsTheReadError) {
  Open(SquaresFont());
  FontTables tables;
  ASSERT_TRUE(ReadFontTables(tables));
  ASSERT_TRUE(GlyphData(tables, 1));
  // Glyph 40000 is past the 99 offsets held for this font. GlyphData compares the number with that
  // count before it indexes the vector.
  const korv::Expected<std::span<const uint8_t>> far = GlyphData(tables, 40000);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.GetError().code, kReadError);
}

}  // namespace
}  // namespace ttf2kq::testing
