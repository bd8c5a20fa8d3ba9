// info: one line a file on standard output, exit 1 when any is malformed.
#include <gtest/gtest.h>

#include "6rntool/tests/tool.h"
#include "codec/six_rn.h"

namespace sixrntool::testing {
namespace {

using korv::six_rn::kEncoded;
using korv::six_rn::kPlain;

// Runs the tool's info command on 6RN files built in memory and compares the exit status and the
// exact text of both output streams. The fixture gives a test its own folder, files are written
// into it, and the tool is then given their names relative to that folder. One test feeds a table
// of single files through this path; the other passes several names in one run to see how their
// results combine.
class InfoTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = TempDir(); }
  void TearDown() override { RemoveDir(dir); }
  std::string dir;
};

TEST_F(InfoTest, DescribesGoodAndBrokenFiles) {
  // Lines of width 4, height 2: {4} and {1, 3} add up.
  const Bytes twoLines = Records({{1, 2, 3, 4}, {9, 9, 9, 1}, {8, 8, 8, 3}});
  // One byte off the last record leaves 17 bytes, two whole records and 5 bytes over, so the size
  // check has to refuse it before any counts are added.
  Bytes cutRecord = twoLines;
  cutRecord.pop_back();
  // The first record is repeated at the end, giving counts 4, 1, 3, 4. Lines are counted from the
  // end of the data: 4 fills one line, 3 + 1 the other, and the 6 bytes of the first record are
  // left in front.
  Bytes extra = twoLines;
  extra.insert(extra.end(), twoLines.begin(), twoLines.begin() + 6);
  struct Case {
    Bytes file;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {MakeSixRn(4, 2, kEncoded, twoLines), 0,
       "f: width 4, height 2, encoded, 18 data bytes, 3 records, every line adds up to 4"},
      {MakeSixRn(4, 2, kPlain, Bytes(32)), 0, "f: width 4, height 2, plain, 32 data bytes"},
      {MakeSixRn(0, 0, kEncoded), 0,
       "f: width 0, height 0, encoded, 0 data bytes, 0 records, every line adds up to 0"},
      {Bytes(1023), 1, "f: malformed: the file has 1023 bytes, fewer than its 1024-byte header"},
      {MakeSixRn(4, 2, 7, Bytes(32)), 1,
       "f: width 4, height 2, layout 7, 32 data bytes, malformed: unknown layout 7"},
      {MakeSixRn(4, 2, kPlain, Bytes(31)), 1,
       "f: width 4, height 2, plain, 31 data bytes, malformed: plain data of 31 bytes, not 4 x 4 "
       "x 2 = 32"},
      // What imgconv converts all the same is listed as odd.
      {MakeSixRn(4, 2, kPlain, Bytes(36)), 0,
       "f: width 4, height 2, plain, 36 data bytes, 4 data bytes in front of the first line"},
      {MakeSixRn(4, 1, kEncoded, Records({{1, 2, 3, 0}, {1, 2, 3, 4}, {1, 2, 3, 0}})), 0,
       "f: width 4, height 1, encoded, 18 data bytes, 3 records, every line adds up to 4, 6 data "
       "bytes in front of the first line, 1 run of count 0"},
      {MakeSixRn(4, 2, kEncoded, cutRecord), 1,
       "f: width 4, height 2, encoded, 17 data bytes, malformed: encoded data of 17 bytes is not "
       "a whole number of 6-byte records"},
      {MakeSixRn(4, 2, kEncoded, Records({{1, 2, 3, 4}, {9, 9, 9, 2}, {8, 8, 8, 3}})), 1,
       "f: width 4, height 2, encoded, 18 data bytes, 3 records, malformed: line 1 adds up to 5, "
       "not 4"},
      {MakeSixRn(4, 3, kEncoded, twoLines), 1,
       "f: width 4, height 3, encoded, 18 data bytes, 3 records, malformed: the data ends in line "
       "0 with 0 of 4 pixels found"},
      {MakeSixRn(4, 2, kEncoded, Records({{1, 2, 3, 4}, {9, 9, 9, 1}})), 1,
       "f: width 4, height 2, encoded, 12 data bytes, 2 records, malformed: line 1 adds up to 5, "
       "not 4"},
      {MakeSixRn(4, 3, kEncoded, Records({{1, 2, 3, 4}, {9, 9, 9, 4}})), 1,
       "f: width 4, height 3, encoded, 12 data bytes, 2 records, malformed: 2 records cannot make "
       "3 lines"},
      {MakeSixRn(4, 2, kEncoded, extra), 0,
       "f: width 4, height 2, encoded, 24 data bytes, 4 records, every line adds up to 4, 6 data "
       "bytes in front of the first line"},
      // Counts near 65535 must not wrap: 65535 + 2 is past the width.
      {MakeSixRn(65535, 1, kEncoded, Records({{0, 0, 0, 65534}, {0, 0, 0, 3}})), 1,
       "f: width 65535, height 1, encoded, 12 data bytes, 2 records, malformed: line 0 adds up to "
       "65537, not 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFile(dir + "/f", c.file);
    Outcome o = RunTool(dir, {"info", "f"});
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, c.line + "\n");
    // Even a malformed file leaves standard error empty; its fault belongs to the line on standard
    // output.
    EXPECT_EQ(o.err, "");
  }
}

TEST_F(InfoTest, EveryFileIsReportedAndOneBadFileFailsTheRun) {
  WriteFile(dir + "/good.6rn", MakeSixRn(1, 1, kPlain, Bytes(4)));
  WriteFile(dir + "/bad.6rn", Bytes(10));
  // A missing and a malformed file stand between two good ones, so the last line shows that
  // neither stops the run.
  Outcome o = RunTool(dir, {"info", "good.6rn", "gone.6rn", "bad.6rn", "good.6rn"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "good.6rn: width 1, height 1, plain, 4 data bytes\n"
            "bad.6rn: malformed: the file has 10 bytes, fewer than its 1024-byte header\n"
            "good.6rn: width 1, height 1, plain, 4 data bytes\n");
  // A file that cannot be found has no line among the results, only this message.
  EXPECT_EQ(o.err, "6rntool: gone.6rn: file not found\n");

  // Naming one good file twice still succeeds, so the repeated name is not what made the run above
  // fail.
  EXPECT_EQ(RunTool(dir, {"info", "good.6rn", "good.6rn"}).status, 0);
}

}  // namespace
}  // namespace sixrntool::testing
