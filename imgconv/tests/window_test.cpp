// imgconv in a real window under an X server of the test's own, driven as a
// user drives it: xdotool moves the pointer, clicks and types into the
// window, and a grab of the window shows the form.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/tests/xvfb_display.h"
#include "imgconv/exit_statuses.h"
#include "imgconv/tests/imgconv_session.h"
#include "imgconv/tests/test_images.h"
#include "pc/gx/text_screen_picture.h"

namespace imgconv::testing {
namespace {

using namespace korv::testing;

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kBlack = {0, 0, 0};

// Blank spots of the form's body, between a label and its value, in the
// rows of fields 1 to 4.
constexpr int kRestX = 320;
constexpr int kRestRows[] = {118, 128, 138, 148};

class ImgconvWindow : public XvfbDisplay {
 protected:
  // xdotool on the window, at screen pixels (the window shows the screen at
  // twice its size on the test's 1280x1024 display).
  void Xdotool(const std::string& commands) { CommandOutput(Env() + " xdotool " + commands); }
  static std::string MoveTo(const std::string& window, int x, int y) {
    return "mousemove --window " + window + " " + std::to_string(2 * x + 1) + " " +
           std::to_string(2 * y + 1);
  }

  // Moves the pointer to a rest spot and waits until the form draws it
  // there on its grey body: the form is up and follows the pointer, so the
  // next click is the form's. (A click while a form is being drawn is taken
  // by the drawing's wait for released buttons, as on the PC.) Each wait
  // takes another spot, so a picture from before the last click cannot
  // pass. The move is made again each time: one made before the program
  // took the window over reached no one, and must not disturb it.
  void WaitForTheForm(const std::string& window) {
    const int y = kRestRows[waits_++ % std::size(kRestRows)];
    const std::string grab = (folder_ / "form.png").string();
    pc::gx::Png png;
    for (int attempt = 0; attempt < 100; ++attempt) {
      Xdotool(MoveTo(window, kRestX + 1, y) + " " + MoveTo(window, kRestX, y));
      CommandOutput(Env() + " import -window " + window + " " + grab);
      if (pc::gx::ReadPng(grab, png) && png.width == 1280 &&
          png.At(2 * (kRestX + 1), 2 * (y + 1)) == kBlack &&
          png.At(2 * (kRestX - 3), 2 * (y + 1)) != kBlack) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the form never showed the pointer at (" << kRestX << ", " << y << ")";
  }

  // A click on a field of the form (row 12 is field 1).
  void ClickField(const std::string& window, int field) {
    Xdotool(MoveTo(window, 200, 10 * (11 + field) - 2) + " click 1");
  }

  // The environment of a run on `drive` in the test's window.
  std::vector<std::string> InTheWindow(const ImgconvDrive& drive) const {
    std::vector<std::string> environment = drive.Environment("");
    for (const std::string& e : WindowEnvironment()) environment.push_back(e);
    std::erase(environment, std::string("PC_SCREEN=headless"));
    return environment;
  }
  static ProgramRun Run(const ImgconvDrive& drive, const std::vector<std::string>& environment) {
    return RunProgram("imgconv", {}, environment, drive.WorkPath(""), "timeout -s KILL 60 ");
  }
  // imgconv started on `drive` in the window; the run comes back from the future.
  static std::future<ProgramRun> Start(const ImgconvDrive& drive,
                                       const std::vector<std::string>& environment) {
    return std::async(std::launch::async, [&drive, environment] { return Run(drive, environment); });
  }

  size_t waits_ = 0;
};

// Whether the window shows `lines` on the 80x25 text screen (at twice its
// size), the cursor at the start of the line below them: every pixel of the
// first `columns` cells of those lines and the cursor's line.
bool ShowsTextLines(const pc::gx::Png& png, const std::vector<std::string>& lines, int columns) {
  if (png.width != 2 * pc::gx::kTextPictureWidth) return false;
  pc::dos::TextScreen expected;
  for (size_t row = 0; row < lines.size(); ++row) {
    for (size_t i = 0; i < lines[row].size(); ++i) {
      expected.cells[row * pc::dos::kTextColumns + i].character = uint8_t(lines[row][i]);
    }
  }
  expected.cursorRow = uint8_t(lines.size());
  std::vector<uint8_t> rgb;
  pc::gx::RenderTextScreen(expected, rgb);
  const int rows = int(lines.size()) + 1;
  for (int y = 0; y < rows * pc::gx::kTextCellHeight; ++y) {
    for (int x = 0; x < columns * pc::gx::kTextCellWidth; ++x) {
      const size_t at = (size_t(y) * pc::gx::kTextPictureWidth + size_t(x)) * 3;
      if (png.At(2 * x, 2 * y) != Rgb{rgb[at], rgb[at + 1], rgb[at + 2]}) return false;
    }
  }
  return true;
}

TEST_F(ImgconvWindow, AUserConvertsAFileWithTheMouseAndTheKeyboard) {
  ImgconvDrive drive((folder_ / "drive").string());
  const Picture picture = BandsAndNoise(20, 10, 7);
  drive.Image("PIC.TGA", picture);
  auto run = Start(drive, InTheWindow(drive));

  const std::vector<std::string> windows = Windows();
  ASSERT_EQ(windows.size(), 1u) << ServerState();
  const std::string& w = windows[0];
  // The form, with its blue title bar across the top of the grey box.
  WaitForTheForm(w);
  const pc::gx::Png form = Grab(w, [](const pc::gx::Png&) { return true; });
  EXPECT_NE(form.At(2 * 200, 2 * 95), form.At(0, 0)) << "the title bar is drawn";
  EXPECT_NE(form.At(2 * 200, 2 * 95), form.At(2 * 200, 2 * 130)) << "over the body";

  // Input PIC, Extension to TGA, Output OUT, then OK from the keyboard.
  ClickField(w, 1);
  Xdotool("type --delay 50 PIC");
  Xdotool("key Return");
  WaitForTheForm(w);
  ClickField(w, 2);
  WaitForTheForm(w);
  ClickField(w, 3);
  Xdotool("type --delay 50 OUT");
  Xdotool("key Return");
  WaitForTheForm(w);
  Xdotool("key Return");

  ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "imgconv did not end" << ServerState();
  const ProgramRun ended = run.get();
  EXPECT_EQ(ended.status, 0) << ended.output << ended.errors;
  EXPECT_EQ(drive.ImageFile("OUT.6RN"), Expected6rn(picture, true));
  EXPECT_EQ(drive.ReadLog(), "kovremat.com\ns.exe 10\n");
}

// Text written after the form has gone, here the failed chain's message, is
// on view in the window: the 80x25 text screen, at twice its size.
TEST_F(ImgconvWindow, AFailedChainShowsItsMessageOnTheTextScreen) {
  ImgconvDrive drive((folder_ / "drive").string());
  std::filesystem::remove(drive.WorkPath("s.exe"));
  auto run = Start(drive, InTheWindow(drive));

  const std::vector<std::string> windows = Windows();
  ASSERT_EQ(windows.size(), 1u) << ServerState();
  const std::string& w = windows[0];
  WaitForTheForm(w);
  Xdotool("key Escape");

  // The message on a blank screen, the cursor at the start of the next line.
  const std::string message = "Failure to chain: s.exe 10  doserror = 2";
  auto showsTheMessage = [&](const pc::gx::Png& png) {
    return png.height == 2 * pc::gx::kTextPictureHeight &&
           ShowsTextLines(png, {message}, int(message.size()));
  };
  const pc::gx::Png text = Grab(w, showsTheMessage);
  EXPECT_TRUE(showsTheMessage(text)) << "the window shows " << text.width << "x" << text.height;
  Xdotool("key Return");

  ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "imgconv did not end" << ServerState();
  const ProgramRun ended = run.get();
  EXPECT_EQ(ended.status, kExitChainFailed) << ended.errors;
  EXPECT_EQ(ended.output, message + "\n") << "the terminal has the text too";
}

// With the window up from an earlier run, text written before any graphics
// (here the DISPLAYCFG stop, before the kit starts) is shown there too.
TEST_F(ImgconvWindow, TextBeforeTheGraphicsGoesToTheWindowThatIsUp) {
  ImgconvDrive drive((folder_ / "drive").string());
  std::vector<std::string> environment = InTheWindow(drive);
  auto first = Start(drive, environment);
  const std::vector<std::string> windows = Windows();
  ASSERT_EQ(windows.size(), 1u) << ServerState();
  const std::string& w = windows[0];
  WaitForTheForm(w);
  Xdotool("key Escape");
  ASSERT_EQ(first.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  ASSERT_EQ(first.get().status, 0);

  environment.push_back("DISPLAYCFG=VGA");
  const ProgramRun stopped = Run(drive, environment);
  EXPECT_EQ(stopped.status, kExitDisplayCfgNotSet) << stopped.errors;
  const std::vector<std::string> lines = {
      "The environmental variable DISPLAYCFG is not set correctly",
      "The allowable values for DISPLAYCFG are SVGA and SVGA24.",
      "System halted, check your installation procedure."};
  auto showsTheLines = [&](const pc::gx::Png& png) {
    return ShowsTextLines(png, lines, pc::dos::kTextColumns);
  };
  EXPECT_TRUE(showsTheLines(Grab(w, showsTheLines)));
}

// Text a stop writes while the screen is still in graphics mode is on view
// in the window too, where the picture stayed black before: the mouse halt
// and the run-time error stop of a missing DEFAULTS.ZEL, both right after
// the screen's switch to graphics.
TEST_F(ImgconvWindow, TextWrittenInGraphicsModeIsShownInTheWindow) {
  ImgconvDrive drive((folder_ / "drive").string());
  const struct {
    const char* what;
    std::string setting;  // an environment setting, or "" to take DEFAULTS.ZEL away
    std::string line;     // its start, on the text screen's first row
    int status;
  } cases[] = {
      {"mouse", "PC_MOUSE=none", "Mouse driver not loaded or mouse not connected, system halted",
       kExitNoMouseDriver},
      {"run-time error", "", "Runtime error 2 at ", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> environment = InTheWindow(drive);
    if (c.setting.empty()) {
      std::filesystem::rename(drive.WorkPath("DEFAULTS.ZEL"), drive.Path("defaults.aside"));
    } else {
      environment.push_back(c.setting);
    }
    const ProgramRun ended = Run(drive, environment);
    if (c.setting.empty()) {
      std::filesystem::rename(drive.Path("defaults.aside"), drive.WorkPath("DEFAULTS.ZEL"));
    }
    EXPECT_EQ(ended.status, c.status) << ended.errors;
    EXPECT_TRUE(ended.output.starts_with(c.line)) << "the terminal has the text too";

    const std::vector<std::string> windows = Windows();
    ASSERT_EQ(windows.size(), 1u) << ServerState();
    auto showsTheLine = [&](const pc::gx::Png& png) {
      return ShowsTextLines(png, {c.line}, int(c.line.size()));
    };
    const pc::gx::Png shown = Grab(windows[0], showsTheLine);
    EXPECT_TRUE(showsTheLine(shown)) << "the window shows " << shown.width << "x" << shown.height;
  }
}

}  // namespace
}  // namespace imgconv::testing
