/*
 * Checks the script parser alone, with no player and no program polling. Good lines go through a
 * helper that parses them and turns each event into a short text, so a table can set a line beside
 * the events it must give. Bad scripts go straight to the parser, and their whole error message is
 * compared. A separate test covers the line numbers, which the short texts leave out.
 */
#include "pc/input/script.h"

#include <gtest/gtest.h>

#include "pc/input/input.h"

namespace {

using pc::input::ParseScript;
using pc::input::ScriptEvent;
using Kind = ScriptEvent::Kind;

// One event as a short text, so a table can say what a line gives.
std::string Describe(const ScriptEvent& e) {
  // Only the field that belongs to the kind is printed, so a stray value in another field goes
  // unnoticed here. Numbers come out in decimal: the Up key, 0x100 | 0x48, reads "key 328".
  switch (e.kind) {
    case Kind::kKey:
      return "key " + std::to_string(e.key);
    case Kind::kMove:
      return "move " + std::to_string(e.x) + " " + std::to_string(e.y);
    case Kind::kPress:
      return "press " + std::to_string(e.buttons);
    case Kind::kRelease:
      return "release " + std::to_string(e.buttons);
    case Kind::kHold:
      return "hold " + std::to_string(e.polls);
    case Kind::kSnap:
      return "snap " + e.file;
  }
  // Reached only if kind holds a value outside the enumeration.
  return "?";
}

std::vector<std::string> Parsed(const std::string& text) {
  std::vector<ScriptEvent> events;
  std::string error;
  // ASSERT_TRUE needs a function returning void, so a failure here is recorded and the helper goes
  // on. For a line that should give no events, this check alone tells a refusal from success.
  EXPECT_TRUE(ParseScript(text, events, error)) << text << ": " << error;
  std::vector<std::string> described;
  for (const ScriptEvent& e : events) described.push_back(Describe(e));
  return described;
}

TEST(ScriptParserTest, GoodLines) {
  struct Case {
    const char* line;
    std::vector<std::string> events;
  };
  // Button numbers are bit masks: left 1, right 2, middle 4, and both is 1 | 2 = 3. A click with a
  // position must move before it presses. After "type" one blank separates and the rest is typed,
  // so two blanks before x give 32 and then 120.
  const Case cases[] = {
      {"type Ab 1", {"key 65", "key 98", "key 32", "key 49"}},
      {"type a # b", {"key 97", "key 32", "key 35", "key 32", "key 98"}},  // type is literal
      {"type  x", {"key 32", "key 120"}},
      {"key Enter", {"key 13"}},
      {"KEY esc", {"key 27"}},
      {"key Backspace", {"key 8"}},
      {"key Tab", {"key 9"}},
      {"key Space", {"key 32"}},
      {"key Insert", {"key 338"}},  // 0x100 | 0x52
      {"key Up", {"key 328"}},
      {"key Down", {"key 336"}},
      {"key Left", {"key 331"}},
      {"key Right", {"key 333"}},
      {"key Delete", {"key 339"}},
      {"key Home", {"key 327"}},
      {"key End", {"key 335"}},
      {"key PgUp", {"key 329"}},
      {"key PgDn", {"key 337"}},
      {"key F1", {"key 315"}},
      {"key f10", {"key 324"}},
      {"key y", {"key 121"}},
      {"key 13", {"key 13"}},
      {"key 0x0D", {"key 13"}},
      {"key 0x52", {"key 82"}},  // an ordinary 'R'
      {"key 0x52 extended", {"key 338"}},
      {"key 0x52 (extended)", {"key 338"}},
      {"key 0x152", {"key 338"}},
      {"key Enter   # confirm", {"key 13"}},
      {"move 180 120", {"move 180 120"}},
      {"click left 180 120", {"move 180 120", "press 1", "release 1"}},
      {"click right", {"press 2", "release 2"}},
      {"click both 1 2", {"move 1 2", "press 3", "release 3"}},
      {"click middle", {"press 4", "release 4"}},
      {"press left", {"press 1"}},
      {"release left", {"release 1"}},
      {"after 40 polls", {"hold 40"}},
      {"after 1 poll", {"hold 1"}},
      {"snap form.png", {"snap form.png"}},
      {"snap  out/my form.png  # the form", {"snap out/my form.png"}},
      {"  # a comment", {}},
      {"", {}},
      {"key Enter\r", {"key 13"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.line), c.events) << c.line;
}

TEST(ScriptParserTest, EventsKeepTheirLineNumbers) {
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseScript("# start\n\ntype ab\nclick left 3 4\n", events, error));
  // Two typed keys plus the move, press and release of the click make five. This must stop the
  // test on failure, since the indexing below relies on it.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].line, 3);
  EXPECT_EQ(events[1].line, 3);
  EXPECT_EQ(events[4].line, 4);
}

TEST(ScriptParserTest, BadLinesNameTheirLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Messages are matched in full, so rewording one in the parser means changing it here.
  const Case cases[] = {
      {"jump 3", "line 1: unknown command \"jump\""},
      {"type a\nkey Foo", "line 2: unknown key \"Foo\""},
      {"key", "line 1: key needs a name or a code"},
      {"key 0", "line 1: key code out of range (1 to 255, or 0x101 to 0x1FF for an extended key)"},
      {"key 0x200",
       "line 1: key code out of range (1 to 255, or 0x101 to 0x1FF for an extended key)"},
      {"key 0x100 extended",
       "line 1: key code out of range (1 to 255, or 0x101 to 0x1FF for an extended key)"},
      {"key 13 now", "line 1: a key code is followed by nothing or \"extended\""},
      {"key Enter Esc", "line 1: key takes one name"},
      {"\n\nmove 1", "line 3: move needs x and y"},
      {"move -1 5", "line 1: a position is two numbers from 0 to 32767"},
      {"move 1 2x", "line 1: a position is two numbers from 0 to 32767"},
      {"move 99999 1", "line 1: a position is two numbers from 0 to 32767"},
      {"click", "line 1: click needs a button (left, right, middle, both)"},
      {"click up", "line 1: unknown button \"up\""},
      {"click left 5", "line 1: click takes a button and an optional x y"},
      {"press left 5 5", "line 1: press takes a button"},
      {"after 40", "line 1: after needs \"after N polls\""},
      {"after x polls", "line 1: after needs \"after N polls\""},
      {"after 200000000 polls", "line 1: after takes at most 100000000 polls"},
      {"snap", "line 1: snap needs a file name"},
      {"type", "line 1: type needs text"},
      {"type caf\xC3\xA9", "line 1: type takes printable ASCII; use key CODE for other keys"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so nothing left by an earlier one can affect the checks.
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, events, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_TRUE(events.empty());
  }
}

}  // namespace
