/*
 * Runs PLYXASET strings through the parser and compares the resulting records with tables of
 * expected values. The string is a row of key letters, some followed by a number, which
 * ParseKeyNumber reads and whose end it reports. Records are given their start values first,
 * because a key changes just what it stands for and the rest must stay as it was. ReadPlyxaSet is
 * the same step with the string taken from the environment.
 */
#include "tgashow/plyxa_parameters.h"

#include <gtest/gtest.h>

#include <string>

namespace tgashow {
namespace {

struct Fields {
  int16_t wanted, xoffset, yoffset, lines, contrast, hue, saturation, interlace;
  int16_t loopThrough, cgaInterlace, offset, gain;
};

// Numbers out of range are not treated alike. X, O and A stop at a limit (X-50 gives -10, O300
// gives 255), and P242 gives 241, but P-3, C150, I7 and T12 leave the value as it was. C, H and S
// are percentages of 31, 31 and 7, rounded down, so 50 gives 15, 15 and 3.
struct SetCase {
  const char* value;
  Fields expected;
};

// Start: wanted -1, X 0, Y 0, P 200, C 16, H 16, S 4, I 0, loop 0, CGA 3, O 50, A 50.
const SetCase kSetCases[] = {
    {"T16X12P0", {16, 10, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"c50h50s50", {-1, 0, 0, 200, 15, 15, 3, 0, 0, 3, 50, 50}},
    {"C150", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"C0H100S100", {-1, 0, 0, 200, 0, 31, 7, 0, 0, 3, 50, 50}},
    {"I7", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"I3", {-1, 0, 0, 200, 16, 16, 4, 3, 0, 3, 50, 50}},
    {"IN", {-1, 0, 0, 200, 16, 16, 4, 2, 0, 3, 50, 50}},
    {"NI", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"L", {-1, 0, 0, 200, 16, 16, 4, 0, 1, 3, 50, 50}},
    {"L9", {-1, 0, 0, 200, 16, 16, 4, 0, 1, 3, 50, 50}},
    {"L1", {-1, 0, 0, 200, 16, 16, 4, 0, 1, 1, 50, 50}},
    {"L-4", {-1, 0, 0, 200, 16, 16, 4, 0, 1, 0, 50, 50}},
    {"T-8", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"T12", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"t32", {32, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"P241", {-1, 0, 0, 241, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"P242", {-1, 0, 0, 241, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"P-3", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"X+5", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"X-5", {-1, -5, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"X-50", {-1, -10, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"X3X--5", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"X3X- 5", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"Y-300", {-1, 0, -300, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"Y 7 P\t100", {-1, 0, 7, 100, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"O300A-1", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 255, 0}},
    {"Z9 ?", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"", {-1, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    // The last occurrence wins; 16-bit numbers wrap (65552 is 16).
    {"T8 T24", {24, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
    {"T65552", {16, 0, 0, 200, 16, 16, 4, 0, 0, 3, 50, 50}},
};

class PlyxaSetTest : public testing::TestWithParam<SetCase> {};

// Comparing all twelve fields for a row also catches a key that disturbs a field belonging to
// another key.
TEST_P(PlyxaSetTest, KeysFillTheRecords) {
  PlyxaParameterRecord p;
  M8RegisterRecord m8;
  StoreStartValues(p, m8);
  int16_t wanted = -1;
  ApplyPlyxaSet(GetParam().value, wanted, p, m8);
  const Fields& e = GetParam().expected;
  EXPECT_EQ(wanted, e.wanted);
  EXPECT_EQ(p.xOffset, e.xoffset);
  EXPECT_EQ(p.yOffset, e.yoffset);
  EXPECT_EQ(p.linesPerField, e.lines);
  EXPECT_EQ(p.contrast, e.contrast);
  EXPECT_EQ(p.hue, e.hue);
  EXPECT_EQ(p.saturation, e.saturation);
  EXPECT_EQ(p.interlace, e.interlace);
  EXPECT_EQ(m8.loopThrough, e.loopThrough);
  EXPECT_EQ(m8.cgaInterlace, e.cgaInterlace);
  EXPECT_EQ(m8.offset, e.offset);
  EXPECT_EQ(m8.gain, e.gain);
}

INSTANTIATE_TEST_SUITE_P(Values, PlyxaSetTest, testing::ValuesIn(kSetCases));

TEST(PlyxaSetTest, SwitchKeysTakeNoNumber) {
  PlyxaParameterRecord p;
  M8RegisterRecord m8;
  StoreStartValues(p, m8);
  int16_t wanted = -1;
  ApplyPlyxaSet("g r v e", wanted, p, m8);
  EXPECT_EQ(p.genLock, 1);
  EXPECT_EQ(p.rgbOrCv, 1);
  EXPECT_EQ(p.vcrOrCam, 1);
  EXPECT_EQ(p.overscanAvail, 1);
  // The second call works on the records the first one left, so B has to clear the 1 that V
  // stored.
  ApplyPlyxaSet("B", wanted, p, m8);
  EXPECT_EQ(p.vcrOrCam, 0);
}

TEST(PlyxaSetTest, UnsetVariableChangesNothing) {
  unsetenv("PLYXASET");
  PlyxaParameterRecord p;
  M8RegisterRecord m8;
  StoreStartValues(p, m8);
  // 24 differs from the -1 used elsewhere, so a reset of the wanted depth would show.
  int16_t wanted = 24;
  ReadPlyxaSet(wanted, p, m8);
  EXPECT_EQ(wanted, 24);
  EXPECT_EQ(p.linesPerField, 200);
  setenv("PLYXASET", "T8P100", 1);
  ReadPlyxaSet(wanted, p, m8);
  unsetenv("PLYXASET");
  EXPECT_EQ(wanted, 8);
  EXPECT_EQ(p.linesPerField, 100);
}

struct NumberCase {
  const char* text;  // the text after the key letter
  int16_t value;
  size_t end;
};

// A minus sign may be followed by blanks, and further minus signs are passed over but give 0, as
// in "--5". A plus sign is not taken at all, so the end stays at 0. 40000 wraps to 40000 - 65536 =
// -25536.
const NumberCase kNumberCases[] = {
    {"12P", 12, 2}, {"-5", -5, 2}, {"--5", 0, 3},        {"- 5", 0, 3},
    {"+5", 0, 0},   {"", 0, 0},    {"x1", 0, 0},         {" \t42,", 42, 4},
    {"-", 0, 1},    {" ", 0, 1},   {"40000", -25536, 5},
};

TEST(ParseKeyNumberTest, ValueAndEnd) {
  for (const NumberCase& c : kNumberCases) {
    // No row expects 99, so a call that fails to store the end is noticed.
    size_t end = 99;
    EXPECT_EQ(ParseKeyNumber(c.text, 0, end), c.value) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
}

}  // namespace
}  // namespace tgashow
