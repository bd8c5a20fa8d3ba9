// imgconv in a real window under an X server of the test's own, driven as a
// user drives it: xdotool moves the pointer, clicks and types into the
// window, and a grab of the window shows the form.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "common/tests/xvfb_display.h"
#include "imgconv/tests/imgconv_session.h"
#include "imgconv/tests/test_images.h"

namespace imgconv::testing {
namespace {

using namespace korv::testing;

class ImgconvWindow : public XvfbDisplay {
 protected:
  // xdotool on the window, at a screen pixel (the window shows the screen
  // at twice its size on the test's 1280x1024 display).
  void Xdotool(const std::string& commands) { CommandOutput(Env() + " xdotool " + commands); }
  static std::string ClickAt(const std::string& window, int x, int y) {
    return "mousemove --window " + window + " " + std::to_string(2 * x + 1) + " " +
           std::to_string(2 * y + 1) + " click 1 sleep 0.2";
  }
};

TEST_F(ImgconvWindow, AUserConvertsAFileWithTheMouseAndTheKeyboard) {
  ImgconvDrive drive((folder_ / "drive").string());
  const Picture picture = BandsAndNoise(20, 10, 7);
  drive.Image("PIC.TGA", picture);
  std::vector<std::string> environment = drive.Environment("");
  for (const std::string& e : WindowEnvironment()) environment.push_back(e);
  std::erase(environment, std::string("PC_SCREEN=headless"));
  auto run = std::async(std::launch::async, [&] {
    return RunProgram("imgconv", {}, environment, drive.WorkPath(""), "timeout -s KILL 60 ");
  });

  const std::vector<std::string> windows = Windows();
  ASSERT_EQ(windows.size(), 1u) << ServerState();
  const std::string& w = windows[0];
  // The form: its blue title bar across the top of the box, light grey below.
  const pc::gx::Png form = Grab(w, [](const pc::gx::Png& png) {
    return png.width == 1280 && png.At(2 * 200, 2 * 95) != png.At(2 * 200, 2 * 120) &&
           png.At(2 * 200, 2 * 120) != png.At(0, 0);
  });
  ASSERT_EQ(form.width, 1280) << ServerState();
  EXPECT_NE(form.At(2 * 200, 2 * 95), form.At(0, 0)) << "the title bar is drawn";

  // Input PIC, Extension to TGA, Output OUT, then OK from the keyboard.
  Xdotool(ClickAt(w, 200, 118) + " type --delay 50 PIC");
  Xdotool("key Return sleep 0.2");
  Xdotool(ClickAt(w, 200, 128));
  Xdotool(ClickAt(w, 200, 138) + " type --delay 50 OUT");
  Xdotool("key Return sleep 0.2 key Return");

  ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "imgconv did not end" << ServerState();
  const ProgramRun ended = run.get();
  EXPECT_EQ(ended.status, 0) << ended.output << ended.errors;
  EXPECT_EQ(drive.ImageFile("OUT.6RN"), Expected6rn(picture, true));
  EXPECT_EQ(drive.ReadLog(), "kovremat.com\ns.exe 10\n");
}

}  // namespace
}  // namespace imgconv::testing
