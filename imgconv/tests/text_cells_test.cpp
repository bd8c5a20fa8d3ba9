// Text at cells, and the wait for a key or a click.
#include "imgconv/shell/text_cells.h"

#include <gtest/gtest.h>

#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/settings.h"
#include "imgconv/tests/shell_fixture.h"
#include "pc/input/input.h"

namespace imgconv::testing {
namespace {

class TextCellsTest : public ShellTest {};

TEST_F(TextCellsTest, OpaqueTextSitsAtItsCellOrThreeLeftAndTwoUp) {
  const struct {
    bool fine;
    // Cell (10, 5) is pixel (75, 42) in the fine place and (72, 40) in the coarse one.
    int x, y;
  } cases[] = {{true, 8 * 10 - 5, 10 * 5 - 8}, {false, 8 * 10 - 8, 10 * 5 - 10}};
  for (auto c : cases) {
    Paint({0, 0, 639, 479}, 1);
    // Colour and position are set to values the call does not use, so finding them again below
    // proves they were put back.
    pc::gx::SetColour(12);
    pc::gx::MoveTo(33, 44);
    DrawTextOpaqueAt(settings, 10, 5, 4, c.fine, "Wq");
    // Two 8x8 cells, both ends included: 16 pixels by 8.
    const Area drawn{c.x, c.y, c.x + 15, c.y + 7};
    // Read before KitText draws its reference for the same place.
    const auto shown = Pixels(drawn);
    // Nothing beside the two cells changed.
    EXPECT_EQ(Pixel(c.x - 1, c.y), 1u) << c.fine;
    EXPECT_EQ(Pixel(c.x + 16, c.y + 7), 1u) << c.fine;
    EXPECT_EQ(Pixel(c.x, c.y + 8), 1u) << c.fine;
    int16_t x = 0, y = 0;
    uint32_t colour = 0;
    pc::gx::GetPosition(x, y);
    pc::gx::GetColour(colour);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
    EXPECT_EQ(colour, 12u);
    EXPECT_EQ(shown, KitText(c.x, c.y, "Wq", 4, 7)) << c.fine;
  }
  // Text drawn afterwards is transparent again.
  Paint({0, 0, 639, 479}, 1);
  // The underscore leaves the top left pixel of its cell empty, so the 1 painted there survives
  // only if the background is not filled in.
  DrawTextAt(settings, 10, 5, "_");
  EXPECT_EQ(Pixel(8 * 10 - 5, 10 * 5 - 8), 1u);
}

TEST_F(TextCellsTest, TextAtACellLeavesThePositionBehindItAndTheWriteModeAsFound) {
  pc::gx::SetWriteMode(pc::gx::kXor);
  Paint({0, 0, 639, 479}, 0);
  // Set again so that the mode is exclusive-or whatever Paint left. On black this still gives the
  // plain colour, 0 xor 14 = 14, which the comparison with KitText relies on.
  pc::gx::SetWriteMode(pc::gx::kXor);
  pc::gx::SetColour(14);
  DrawTextAt(settings, 3, 2, "ABC");
  int16_t x = 0, y = 0, mode = -1;
  pc::gx::GetPosition(x, y);
  pc::gx::GetWriteMode(mode);
  // The cell starts at 19 and three characters of 8 pixels end the position at 43.
  EXPECT_EQ(x, 8 * 3 - 5 + 24);
  EXPECT_EQ(y, 10 * 2 - 8);
  EXPECT_EQ(mode, pc::gx::kXor);
  const auto shown = Pixels({19, 12, 42, 19});
  EXPECT_EQ(shown, KitText(19, 12, "ABC", 14, 0));
}

TEST_F(TextCellsTest, LineAtACellIsWhiteOnBlackAtTheCoarsePlace) {
  Paint({0, 0, 639, 479}, 2);
  // A colour other than the expected white, to show that the line ignores it and leaves it set.
  pc::gx::SetColour(4);
  DrawLineAt(settings, 1, 3, "Ready");
  // Cell (1, 3) starts at pixel (0, 20), and five characters reach column 39.
  const auto shown = Pixels({0, 20, 39, 27});
  EXPECT_EQ(Pixel(0, 19), 2u);
  uint32_t colour = 0;
  pc::gx::GetColour(colour);
  EXPECT_EQ(colour, 4u);
  EXPECT_EQ(shown, KitText(0, 20, "Ready", 15, 0));
}

TEST_F(TextCellsTest, WaitKeyOrClickGivesKeysInUpperCaseAndClicksAsCodes) {
  const struct {
    const char* script;
    uint8_t code;
    uint8_t lastKey;
  } cases[] = {
      {"type y\n", 'Y', 'y'},
      {"key Esc\n", 27, 27},
      {"key Enter\n", 13, 13},
      {"key Up\ntype n\n", 0, 0},  // and the scan code does not come back as a key
      {"click left 10 10\n", kLeftClick, 0},
      {"click right 10 10\n", kRightClick, 0},
      {"click middle 10 10\n", kMiddleClick, 0},
      {"click both 10 10\n", kMiddleClick, 0},
  };
  for (auto c : cases) {
    // Cleared so that the 0 expected after a click means no key was noted.
    settings.lastKey = 0;
    Script(c.script);
    for (bool shown : {true, false}) {
      // The first pass has used the script up, so the second needs it loaded again.
      if (!shown) Script(c.script);
      const auto before = Screen();
      uint8_t code = 0;
      // kNotEnded says the wait returned; a wait that missed its event would run out of script and
      // end the program instead.
      ASSERT_EQ(Run([&] { code = WaitKeyOrClick(settings, shown); }), kNotEnded) << c.script;
      EXPECT_EQ(code, c.code) << c.script;
      EXPECT_EQ(settings.lastKey, c.lastKey) << c.script;
      EXPECT_EQ(Screen(), before) << c.script << " leaves the pointer behind";
    }
  }
  Script("key Up\ntype n\n");
  uint8_t second = 0;
  // A PC gives Up as 0 followed by scan code 72. If the first wait left the 72 unread, the second
  // would answer with it, an 'H', instead of 'N'.
  Run([&] {
    WaitKeyOrClick(settings, false);
    second = WaitKeyOrClick(settings, false);
  });
  EXPECT_EQ(second, 'N');
}

TEST_F(TextCellsTest, ThePointerIsShownWhileWaitingAndFollowsTheMouse) {
  Paint({0, 0, 639, 479}, 0);
  // The closing key lets the wait return; the snaps are taken while it is still waiting.
  Script("move 100 100\nsnap first\nmove 300 200\nsnap second\ntype k\n");
  Run([&] { WaitKeyOrClick(settings, true); });
  // The arrow's tip is 4 pixels above the pointer.
  EXPECT_EQ(Pixels("first", {100, 96, 100, 96}), std::vector<uint32_t>{7});
  // The move has put back what the arrow covered at its old place.
  EXPECT_EQ(Pixels("second", {100, 96, 100, 96}), std::vector<uint32_t>{0});
  EXPECT_EQ(Pixels("second", {300, 196, 300, 196}), std::vector<uint32_t>{7});
  // Once the wait is over the arrow is gone from its last place too.
  EXPECT_EQ(Pixel(300, 196), 0u);
}

TEST_F(TextCellsTest, AWaitWithNothingMoreToComeEnds) {
  Script("");
  // Run gives the exhausted status and not kNotEnded, so the wait ended the program rather than
  // returning or hanging.
  EXPECT_EQ(Run([&] { WaitKeyOrClick(settings, true); }), pc::input::kScriptExhaustedStatus);
}

}  // namespace
}  // namespace imgconv::testing
