// The script as a program sees it through the keyboard and the mouse driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace {

using namespace pc::input;

class ScriptedInput : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  void Load(const std::string& script) {
    std::string error;
    ASSERT_TRUE(LoadScript(script, error)) << error;
  }
  // Runs `body` as a program; returns its exit code and what it wrote on
  // standard error.
  int Run(const std::function<int()>& body, std::string& errors) {
    testing::internal::CaptureStderr();
    int code = pc::dos::RunProgram(body);
    errors = testing::internal::GetCapturedStderr();
    return code;
  }
};

TEST_F(ScriptedInput, KeysArriveInOrderWithExtendedKeysInTwoReads) {
  Load("type Ok\nkey Up\nkey F10\nkey 0x52 extended\nkey Enter\n");
  std::vector<int> read;
  for (int i = 0; i < 9; ++i) read.push_back(ReadKey());
  EXPECT_EQ(read, (std::vector<int>{'O', 'k', 0, 0x48, 0, 0x44, 0, 0x52, 13}));
  EXPECT_FALSE(KeyPressed());
}

TEST_F(ScriptedInput, AfterHoldsTheNextEventForThatManyKeyboardPolls) {
  Load("after 3 polls\nkey Esc\n");
  EXPECT_FALSE(KeyPressed());
  MouseGetState();  // mouse polls do not count
  EXPECT_FALSE(KeyPressed());
  EXPECT_FALSE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());  // waiting until read
  EXPECT_EQ(ReadKey(), 27);
}

TEST_F(ScriptedInput, AfterCountsIdleTurnsOfLoopsThatDoNotPollTheKeyboard) {
  Load("after 2 polls\nclick left\n");
  Idle();
  EXPECT_EQ(MouseGetState().buttons, 0);
  Idle();
  EXPECT_EQ(MouseGetState().buttons, kLeft);
}

TEST_F(ScriptedInput, ClickIsSeenPressedThenReleasedByAPollingProgram) {
  Load("click left 100 50\nclick right\n");
  uint16_t buttons;
  ASSERT_EQ(MouseReset(buttons), 0xFFFF);
  // A program's wait loop: keyboard, then the mouse, once per turn.
  std::vector<uint16_t> seen;
  for (int turn = 0; turn < 8; ++turn) {
    EXPECT_FALSE(KeyPressed());
    uint16_t now = MouseGetState().buttons;
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  EXPECT_EQ(seen, (std::vector<uint16_t>{0, kLeft, 0, kRight, 0}));
}

TEST_F(ScriptedInput, WaitForReleaseSeesTheRelease) {
  Load("press left\nmove 10 10\nrelease left\n");
  EXPECT_EQ(MouseGetState().buttons, kLeft);
  MouseState dragged = MouseGetState();
  EXPECT_EQ(dragged.buttons, kLeft);  // still down at the new place
  EXPECT_EQ(dragged.x, 10);
  EXPECT_EQ(MouseGetState().buttons, 0);
}

TEST_F(ScriptedInput, KeysWaitUntilReadBeforeTheMouseMoves) {
  Load("key Enter\nmove 5 6\n");
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(MouseGetState().x, 320);  // the pointer has not moved yet
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_EQ(MouseGetState().x, 5);
}

TEST_F(ScriptedInput, AnEventTheProgramIgnoresDoesNotStallTheScript) {
  // A keyboard-only program never reads the mouse; the key still comes.
  Load("move 5 5\nkey Enter\n");
  std::string errors;
  int code = Run([] { return ReadKey(); }, errors);
  EXPECT_EQ(code, 13);
}

TEST_F(ScriptedInput, SnapCallsTheSinkWhenItsTurnComes) {
  std::vector<std::string> snaps;
  SetSnapshotSink([&](const std::string& file) { snaps.push_back(file); });
  Load("key a\nsnap form.png\nkey b\n");
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_TRUE(snaps.empty());
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(snaps, std::vector<std::string>{"form.png"});
  SetSnapshotSink(nullptr);
}

TEST_F(ScriptedInput, UsedUpScriptEndsAWaitingProgram) {
  struct Case {
    const char* script;
    std::function<int()> body;
  };
  const Case cases[] = {
      {"", [] { return ReadKey(); }},
      {"key a\n", [] { return ReadKey() + ReadKey(); }},
      {"key Up\n", [] { return ReadKey() + ReadKey() + ReadKey(); }},
      {"after 5 polls\n", [] { return ReadKey(); }},
      {"click left\n",
       [] {
         for (;;) Idle();  // waits for something that never comes
         return 0;
       }},
      {"type x\npress left\n",
       [] {
         for (;;) {  // waits for the button's release, never for the key
           MouseGetState();
           Idle();
         }
         return 0;
       }},
      {"type x\n",
       [] {
         while (!KeyPressed()) {  // a loop that never idles
         }
         ReadKey();
         while (!KeyPressed()) {
         }
         return 0;
       }},
  };
  for (const Case& c : cases) {
    Reset();
    Load(c.script);
    std::string errors;
    EXPECT_EQ(Run(c.body, errors), kScriptExhaustedStatus) << c.script;
    EXPECT_EQ(errors, "input script used up while the program waits for input\n") << c.script;
  }
}

TEST_F(ScriptedInput, KeyPressedAloneDoesNotEndTheRun) {
  // The batch checks for a key now and then; that is not a wait.
  Load("");
  std::string errors;
  int code = Run(
      [] {
        for (int i = 0; i < 1000; ++i) KeyPressed();
        return 0;
      },
      errors);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(errors, "");
}

TEST_F(ScriptedInput, WindowEventsJoinTheQueue) {
  Load("");
  PostKey(kExtendedKey | 0x50);
  PostPointer(700, -3);  // off the screen: kept at its edge
  PostButtons(kRight);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 0x50);
  MouseState state = MouseGetState();
  EXPECT_EQ(state.x, 639);
  EXPECT_EQ(state.y, 0);
  EXPECT_EQ(state.buttons, kRight);
}

TEST_F(ScriptedInput, EventPumpRunsOnEveryPoll) {
  int pumped = 0;
  SetEventPump([&] { ++pumped; });
  Load("");
  KeyPressed();
  MouseGetState();
  EXPECT_EQ(pumped, 2);
  SetEventPump(nullptr);
}

}  // namespace

namespace {

TEST(WindowKeys, CtrlCEndsTheProgramOnlyWhileTheCtrlBreakCheckIsOn) {
  pc::input::Reset();
  testing::internal::CaptureStdout();
  const int code = pc::dos::RunProgram([] {
    pc::input::PostKey(pc::input::kCtrlC);
    return 0;
  });
  EXPECT_EQ(code, pc::dos::kCtrlBreakStatus);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "^C\n");

  pc::dos::SetCtrlBreakCheck(false);
  pc::input::PostKey(pc::input::kCtrlC);
  EXPECT_TRUE(pc::input::KeyPressed());
  EXPECT_EQ(pc::input::ReadKey(), pc::input::kCtrlC);
  pc::dos::SetCtrlBreakCheck(true);
  pc::input::Reset();
}

}  // namespace
