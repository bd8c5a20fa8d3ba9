// korv6rn.hpp: the handles close what they hold, also a failed open.
#include <gtest/gtest.h>

#include <string>

#include "codec/tests/test_pictures.h"
#include "korv6rn.hpp"

namespace korv::codec::testing {
namespace {

// Opens an encoded 6RN from memory through the C++ handle and reads it with the C call.
TEST(Korv6rnHpp, HandlesOwnReadersAndTheirErrors) {
  const Picture p = RandomPicture(4, 2, 8);
  const Bytes file = ExpectedSixRn(p, true);
  korv6rn::Reader reader;
  ASSERT_EQ(korv6rn::OpenMemory(file.data(), file.size(), KORV6RN_FORMAT_6RN, reader), KORV6RN_OK);
  Bytes rgb(4 * 2 * 3);
  ASSERT_EQ(korv6rn_read_rows(reader.get(), rgb.data(), 12, 2), KORV6RN_OK);
  EXPECT_EQ(FromRgb(4, 2, rgb), p);

  // The handle still holds the first reader. Ten bytes cannot hold a header, yet the failed open
  // leaves a reader behind to give the error text.
  EXPECT_EQ(korv6rn::OpenMemory(file.data(), 10, KORV6RN_FORMAT_6RN, reader), KORV6RN_ERROR_FORMAT);
  EXPECT_EQ(std::string(korv6rn_reader_error(reader.get())),
            "the file has 10 bytes, fewer than its 1024-byte header");
}

}  // namespace
}  // namespace korv::codec::testing
