/*
 * Captures standard output and compares the bytes that the console layer writes to it. Code page
 * 437 text must come out as UTF-8, and with output going to a capture instead of a terminal,
 * cursor moves must show up as line breaks.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/dos/dos.h"

namespace {

std::string Written(const std::string& cp437) {
  testing::internal::CaptureStdout();
  pc::dos::ConsoleWrite(cp437);
  return testing::internal::GetCapturedStdout();
}

TEST(ConsoleTest, CodePage437BecomesUtf8) {
  struct Case {
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"Plain text 123", "Plain text 123"},
      {"\x1A", "\u2192"},  // arrow
      {"\xFB", "\u221A"},  // check mark
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},
      {"\x01\x7F", "\u263A\u2302"},
      {"\x80\xE1\xFF", "\u00C7\u00DF\u00A0"},
      {"a\tb\r\n\a\b", "a\tb\r\n\a\b"},  // controls that pass through
      {std::string(1, '\0'), " "},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.cp437), c.utf8);
}

TEST(ConsoleTest, EveryByteGivesOneCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string utf8 = Written(std::string(1, static_cast<char>(byte)));
    ASSERT_FALSE(utf8.empty()) << byte;
    auto lead = static_cast<unsigned char>(utf8[0]);
    // The first byte of a UTF-8 sequence tells its length: 0xC9 becomes U+2554, whose bytes E2 95
    // 94 start at 0xE0 or above, so three are expected.
    size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    EXPECT_EQ(utf8.size(), length) << byte;
  }
}

TEST(ConsoleTest, CursorMovesInAPipeKeepTextsApart) {
  Written("\n");                       // from the start of a line
  testing::internal::CaptureStdout();  // not a terminal: no escape sequences
  pc::dos::ConsoleClear();
  pc::dos::ConsoleSetCursor(10, 4);
  pc::dos::ConsoleWrite("first");
  pc::dos::ConsoleSetCursor(11, 4);
  pc::dos::ConsoleWriteLine("second");
  pc::dos::ConsoleSetCursor(12, 0);
  // Only the move after "first" adds a line break; the moves made at the start of a line add
  // nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\nsecond\n");
}

}  // namespace
