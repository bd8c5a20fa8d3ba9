/*
 * Checks how the digits in the PLYXA variable become two 16-bit values, starting from 0x200 and
 * 0x8000. In the cases below 2, 3 and 4 add 0x4000, 0x2000 and 0x1000 to memLoc, 5 to 8 add 0x80,
 * 0x40, 0x20 and 0x10 to ioBase, and other characters add nothing. Repeated digits add again and
 * sums wrap at 16 bits.
 */
#include "common/plyxa_jumpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace korv {
namespace {

struct JumperCase {
  const char* value;
  uint16_t ioBase;
  uint16_t memLoc;
};

class PlyxaJumpersTest : public testing::TestWithParam<JumperCase> {
 protected:
  // The environment belongs to the whole process, so a value left set would reach later tests.
  void TearDown() override { unsetenv("PLYXA"); }
};

TEST_P(PlyxaJumpersTest, SetsBothValuesFromTheVariable) {
  setenv("PLYXA", GetParam().value, 1);
  // Start values that no case expects, so an output left unwritten is noticed.
  uint16_t ioBase = 0x1234;
  uint16_t memLoc = 0x5678;
  EXPECT_EQ(PlyxaJumpers(ioBase, memLoc), 1);
  EXPECT_EQ(ioBase, GetParam().ioBase);
  EXPECT_EQ(memLoc, GetParam().memLoc);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PlyxaJumpersTest,
    testing::Values(JumperCase{"", 0x200, 0x8000}, JumperCase{"no jumpers", 0x200, 0x8000},
                    JumperCase{"0 1 9", 0x200, 0x8000}, JumperCase{"2 5", 0x280, 0xC000},
                    JumperCase{"2 8", 0x210, 0xC000}, JumperCase{"234", 0x200, 0xF000},
                    JumperCase{"22", 0x200, 0x0000},  // wraps
                    JumperCase{"5678", 0x2F0, 0x8000}, JumperCase{"55", 0x300, 0x8000},
                    JumperCase{"a4b7", 0x220, 0x9000}));

TEST(PlyxaJumpers, LeavesBothUntouchedWhenTheVariableIsMissing) {
  unsetenv("PLYXA");
  uint16_t ioBase = 0x220;
  uint16_t memLoc = 0xA000;
  EXPECT_EQ(PlyxaJumpers(ioBase, memLoc), 0);
  EXPECT_EQ(ioBase, 0x220);
  EXPECT_EQ(memLoc, 0xA000);
}

TEST(PlyxaJumpers, SumsWrapOnLongValues) {
  uint16_t ioBase = 0;
  uint16_t memLoc = 0;
  // 0x1000 sixteen times is 0x10000: a full turn.
  DecodePlyxaJumpers(std::string(16, '4') + std::string(4096, '8'), ioBase, memLoc);
  EXPECT_EQ(memLoc, 0x8000);
  // 4096 x 0x10 is 0x10000 as well, so ioBase is back at its start.
  EXPECT_EQ(ioBase, 0x200);
}

}  // namespace
}  // namespace korv
