#include "pc/gx/screen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/text_screen.h"
#include "pc/gx/kit_state.h"
#include "pc/gx/monitor_link.h"
#include "pc/gx/png_file.h"
#include "pc/gx/text_screen_picture.h"
#include "pc/input/input.h"

namespace pc::gx::screen {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrameInterval = std::chrono::milliseconds(30);

struct ScreenState {
  MonitorLink window;
  uint64_t shownChanges = 0;
  bool showingText = false;  // the window shows the text screen
  uint64_t shownTextChanges = 0;
  bool graphicsSeen = false;
  // Text written while graphics is on: the video memory's change count then,
  // so the text stays on view until the next drawing.
  bool textInGraphics = false;
  uint64_t videoChangesAtText = 0;
  Clock::time_point lastShown;
  int width = 0, height = 0;  // as last told to pc/input
  bool hooksWired = false;    // WireScreenHooks was called; Close keeps it
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

// The text screen is on view while graphics is off, once the program has
// shown graphics or written text; until then the window keeps the video
// memory (a picture drawn without a mode switch, or what the last program
// left). Text written while graphics is on (a stop's message before the
// program went back to text) is on view until the next drawing, so the
// window does not stay on a picture that says nothing. Snapshots are always
// the video memory.
bool TextOnView() {
  const ScreenState& s = State();
  const VideoAdapter& adapter = Kit().adapter;
  if (adapter.graphics()) return s.textInGraphics && adapter.changes() == s.videoChangesAtText;
  return s.graphicsSeen || pc::dos::CurrentTextScreen().changes != 0;
}

void ShowInWindow() {
  ScreenState& s = State();
  const VideoAdapter& adapter = Kit().adapter;
  if (!s.window.connected()) return;
  if (TextOnView()) {
    const pc::dos::TextScreen& text = pc::dos::CurrentTextScreen();
    if (s.showingText && text.changes == s.shownTextChanges) return;
    std::vector<uint8_t> rgb;
    RenderTextScreen(text, rgb);
    s.window.Present(rgb, kTextPictureWidth, kTextPictureHeight);
    s.showingText = true;
    s.shownTextChanges = text.changes;
  } else {
    if (adapter.mode() == nullptr) return;
    if (!s.showingText && adapter.changes() == s.shownChanges) return;
    s.window.Present(adapter);
    s.showingText = false;
    s.shownChanges = adapter.changes();
  }
  s.lastShown = Clock::now();
}

// A snapshot that cannot be written is a failed run, and one that would
// land on the program's input or script is not written at all.
void SnapshotOrComplain(const std::string& path) {
  if (pc::dos::IsProgramInput(path)) {
    std::fprintf(stderr, "PC_SNAPSHOT: %s is one of the program's inputs; not written\n",
                 path.c_str());
    pc::dos::OutputFailed();
  } else if (const korv::Status written = WriteSnapshot(path); !written) {
    std::fprintf(stderr, "PC_SNAPSHOT: %s\n", written.GetError().text.c_str());
    pc::dos::OutputFailed();
  }
}

// The window's events are fetched on every poll of pc/input. Only while a
// window is there: without one pc/input must be able to tell that nothing
// more can come.
void PumpWindow() {
  State().window.Pump();
  if (State().window.connected()) {
    ShowInWindow();
  } else {
    pc::input::SetEventPump(nullptr);  // the user closed the window
  }
}

// The snapshot at the program's end (the hook runs once, so it is put back
// for each program a process runs) and "snap FILE" of input scripts.
void RegisterHooks() {
  if (!State().hooksWired) return;
  static bool endHookPending = false;
  if (!endHookPending) {
    endHookPending = true;
    pc::dos::AtTerminate([](int) {
      endHookPending = false;
      ShowInWindow();
      if (const char* path = std::getenv("PC_SNAPSHOT"); path != nullptr && *path != '\0') {
        SnapshotOrComplain(path);
      }
      Close();
    });
  }
  pc::input::SetSnapshotSink(SnapshotOrComplain);
}

bool OpenWindow() {
  if (!State().window.connected() && !State().window.Connect()) return false;
  if (State().hooksWired) pc::input::SetEventPump(PumpWindow);
  return true;
}

bool DisplayReachable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Text written while a window is up already (an earlier program's) is shown
// there, also before the kit starts; a monitor is never started for text
// alone, and a headless run never looks for one.
void ShowText() {
  ScreenState& s = State();
  if (Kit().adapter.graphics()) {
    s.textInGraphics = true;
    s.videoChangesAtText = Kit().adapter.changes();
  }
  if (!s.window.connected()) {
    static bool looked = false;
    if (looked) return;
    looked = true;
    const char* choice = std::getenv("PC_SCREEN");
    const std::string_view screen = choice == nullptr ? "" : choice;
    if (screen != "" && screen != "window") return;
    if (!DisplayReachable() || !s.window.Connect(false)) return;
    pc::input::SetEventPump(PumpWindow);
    pc::dos::AtTerminate([](int) { ShowInWindow(); });
    ShowInWindow();
  }
  // Many lines in a row are shown now and then; the wait for a key after
  // them, or the end, shows the last.
  if (Clock::now() - s.lastShown >= kFrameInterval) ShowInWindow();
}

}  // namespace

void Wire() {
  State().hooksWired = true;
  pc::dos::SetTextScreenWatcher(ShowText);
}

int16_t Open() {
  RegisterHooks();
  const char* choice = std::getenv("PC_SCREEN");
  std::string_view screen = choice == nullptr ? "" : choice;
  if (screen == "headless") return kOk;
  if (screen == "window") {
    if (OpenWindow()) return kOk;
    std::fputs("no display reachable: set DISPLAY, or PC_SCREEN=headless\n", stderr);
    return kNoScreen;
  }
  if (screen.empty()) {
    if (DisplayReachable()) OpenWindow();  // headless when no window can be had
    return kOk;
  }
  std::fprintf(stderr, "PC_SCREEN: unknown screen \"%s\" (window or headless)\n", choice);
  return kNoScreen;
}

bool Shown() {
  return State().window.connected();
}

void Changed() {
  ScreenState& s = State();
  if (Kit().adapter.graphics()) s.graphicsSeen = true;
  if (const DisplayMode* mode = Kit().adapter.mode();
      mode != nullptr && (mode->width != s.width || mode->height != s.height)) {
    s.width = mode->width;
    s.height = mode->height;
    pc::input::SetScreenSize(s.width, s.height);
  }
  if (s.window.connected() && Clock::now() - s.lastShown >= kFrameInterval) ShowInWindow();
}

korv::Status WriteSnapshot(const std::string& path) {
  const VideoAdapter& adapter = Kit().adapter;
  std::vector<uint8_t> rgb;
  int width = 640, height = 480;
  std::string display = "none";
  if (adapter.mode() != nullptr) {
    adapter.Render(rgb);
    width = adapter.mode()->width;
    height = adapter.mode()->height;
    display = std::to_string(adapter.mode()->code);
  } else {
    rgb.assign(size_t(width) * height * 3, 0);
  }
  return WritePng(path, rgb, width, height,
                  {{"display", display}, {"graphics", adapter.graphics() ? "on" : "off"}});
}

void Close() {
  ScreenState& s = State();
  if (s.window.connected()) pc::input::SetEventPump(nullptr);
  s.window.Close();
  s.shownChanges = 0;
  s.showingText = false;
  s.graphicsSeen = false;
  s.textInGraphics = false;
  s.width = s.height = 0;
}

}  // namespace pc::gx::screen
