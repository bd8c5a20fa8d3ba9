/*
 * Runs imgconv's screen code inside the test process, on a headless screen with scripted keys.
 * SetUp brings up the kit, the input and the settings and ends on the form screen; Script supplies
 * the keys and Run executes a body as if it were the program. Pictures a script asks for are
 * stored by name, and Pixels reads either those or the live screen. KitText makes the expected
 * pixels by drawing on that same live screen, so live pixels have to be read before it is called.
 */
#include "imgconv/tests/shell_fixture.h"

#include <stdlib.h>

#include "common/program_runner.h"
#include "imgconv/program/screen_ui.h"
#include "imgconv/shell/runner_notices.h"
#include "imgconv/shell/screen_setup.h"
#include "imgconv/shell/settings.h"
#include "imgconv/tests/test_images.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace imgconv::testing {

void ShellTest::SetUp() {
  setenv("PC_SCREEN", "headless", 1);
  UseXms("4096");
  pc::gx::Reset();
  pc::input::Reset();
  // The kit gets its work buffer before it is initialised, and both must succeed before anything
  // is drawn.
  ASSERT_EQ(pc::gx::SetWorkBuffer(kitBuffer.data(), uint32_t(kitBuffer.size())), pc::gx::kOk);
  ASSERT_EQ(pc::gx::Initialise(), pc::gx::kOk);
  pc::input::SetSnapshotSink([this](const std::string& name) { snaps[name] = Screen(); });
  settings.pointingDevice = kPointingMouse;
  settings.tabletPort = 1;
  settings.pointerRange = 1000;
  settings.windowPool = pool.data();
  korv::SetRunnerDisplay(&runnerDisplay);
  // Comes last because it works from the settings filled in above.
  SetUpScreen(settings, 1);
}

void ShellTest::TearDown() {
  // The runner holds a pointer to a member of this fixture, which must not outlive it.
  korv::SetRunnerDisplay(nullptr);
  // The environment belongs to the process, so a value set by one test would reach the next.
  for (const char* name : {"PC_XMS_KB", "PC_MOUSE", "CHKEXEC", "CHKMEM"}) unsetenv(name);
  pc::gx::Reset();
  pc::input::Reset();
}

void ShellTest::Script(std::string_view text) {
  std::string error;
  ASSERT_TRUE(pc::input::LoadScript(text, error)) << error;
}

// A body that returns gives kNotEnded; one that ends the program gives its exit code.
int ShellTest::Run(const std::function<void()>& body) {
  return pc::dos::RunProgram([&] {
    body();
    return kNotEnded;
  });
}

int ShellTest::Run(const std::function<void()>& body, std::string& console) {
  ::testing::internal::CaptureStdout();
  int code = Run(body);
  // Output still buffered has to be flushed before the capture is read.
  fflush(stdout);
  console = ::testing::internal::GetCapturedStdout();
  return code;
}

uint32_t ShellTest::Pixel(int x, int y) {
  // Lies far outside the 16 colours, so a failed read can't pass for a pixel value.
  uint32_t value = 0xDEADBEEF;
  EXPECT_EQ(pc::gx::GetPixel(int16_t(x), int16_t(y), value), pc::gx::kOk) << x << "," << y;
  return value;
}

std::vector<uint32_t> ShellTest::Pixels(Area area) {
  std::vector<uint32_t> pixels;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) pixels.push_back(Pixel(x, y));
  }
  return pixels;
}

std::vector<uint32_t> ShellTest::Pixels(const std::string& snap, Area area) {
  std::vector<uint32_t> pixels;
  auto found = snaps.find(snap);
  if (found == snaps.end()) {
    ADD_FAILURE() << "no snapshot " << snap;
    return pixels;
  }
  for (int y = area.y1; y <= area.y2; ++y) {
    // A stored picture is a flat list with 640 pixels to a row, so the area has to lie inside the
    // screen.
    for (int x = area.x1; x <= area.x2; ++x) pixels.push_back(found->second[y * 640 + x]);
  }
  return pixels;
}

std::vector<uint32_t> ShellTest::KitText(int x, int y, std::string_view text, uint32_t colour,
                                         uint32_t background) {
  const Area area{x, y, x + 8 * int(text.size()) - 1, y + 7};
  Paint(area, background);
  pc::gx::SetColour(colour);
  // Transparent text leaves the painted background showing between the strokes.
  pc::gx::SetTextTransparent(true);
  pc::gx::MoveTo(int16_t(x), int16_t(y));
  pc::gx::DrawText(text);
  return Pixels(area);
}

void ShellTest::Paint(Area area, uint32_t colour) {
  pc::gx::SetWriteMode(pc::gx::kReplace);
  pc::gx::SetFillStyle(pc::gx::kSolidFill, colour, false);
  pc::gx::DrawRectangle(int16_t(area.x1), int16_t(area.y1), int16_t(area.x2), int16_t(area.y2),
                        pc::gx::kFill);
}

// The value rises by 1 to the right and by 3 downwards, modulo 16, so neighbours differ and a
// shifted or unrestored patch shows up. The pixel at 100, 200 is 700 % 16 = 12.
void ShellTest::PaintPattern() {
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x)
      pc::gx::DrawPixel(int16_t(x), int16_t(y), uint32_t((x + 3 * y) % 16));
  }
}

}  // namespace imgconv::testing
