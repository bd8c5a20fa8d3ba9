/*
 * Checks that a FixedString keeps the leading characters that fit its capacity and drops the rest,
 * whether they come from a literal, an append or a FixedString of another capacity.
 */
#include "common/fixed_string.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(FixedString, CutsOnAssignmentAndAppend) {
  FixedString<12> name = "C:\\IMAGES\\PICTURE.TGA";
  EXPECT_EQ(name.view(), "C:\\IMAGES\\PI");
  FixedString<5> s = "abc";
  s += "defgh";
  EXPECT_EQ(s.view(), "abcde");
  s += 'x';
  EXPECT_EQ(s.size(), 5u);
}

TEST(FixedString, AssignsAcrossCapacities) {
  FixedString<128> path = "C:\\KORV\\";
  FixedString<12> shorter = path;
  EXPECT_EQ(shorter.view(), "C:\\KORV\\");
  FixedString<3> cut = path;
  EXPECT_EQ(cut.view(), "C:\\");
  EXPECT_TRUE(FixedString<4>().empty());
}

}  // namespace
}  // namespace korv
