/*
 * Checks that a result gives back the value or the error put into it, including a move-only value
 * and a failure passed on by the early-return macro.
 */
#include "base/expected.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

korv::Expected<std::unique_ptr<int>> Parse(bool ok) {
  if (!ok) return korv::Error{"Cannot read FONT.TTF", 2};
  return std::make_unique<int>(7);
}

TEST(ExpectedTest, CarriesEitherTheValueOrTheErrorWithItsCode) {
  auto good = Parse(true);
  ASSERT_TRUE(good);
  EXPECT_EQ(**good, 7);
  std::unique_ptr<int> taken = *std::move(good);  // move-only values come out whole
  EXPECT_EQ(*taken, 7);

  auto bad = Parse(false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.GetError().text, "Cannot read FONT.TTF");
  EXPECT_EQ(bad.GetError().code, 2);

  korv::Status done;
  EXPECT_TRUE(done);
  korv::Status refused = korv::Error{"refused"};
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.GetError().code, 0);
}

korv::Expected<int> Doubled(bool ok) {
  // A failed Expected<std::unique_ptr<int>> leaves here as an Expected<int>, which works because
  // the macro returns the bare Error; on success the parsed 7 is dropped.
  KORV_TRY(Parse(ok));
  return 14;
}

TEST(ExpectedTest, TryHandsTheFirstFailureBackAndGoesOnAfterSuccess) {
  EXPECT_EQ(*Doubled(true), 14);
  const auto failed = Doubled(false);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.GetError().text, "Cannot read FONT.TTF");
  EXPECT_EQ(failed.GetError().code, 2);
}

}  // namespace
