// An X server of a test's own (Xvfb) for programs shown in a real window:
// the monitor process that owns the window, xdotool to find and drive it,
// ImageMagick's import to grab what it shows.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/tests/run_program.h"
#include "pc/gx/tests/png_reader.h"

namespace korv::testing {

inline std::string CommandOutput(const std::string& command) {
  std::string output = RunCommandLine(command).output;
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

class XvfbDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of this run's own: nothing left by an earlier run can meet
    // this run's monitor socket.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "korv-window-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "runtime");
    if (!StartXvfb()) GTEST_SKIP() << "Xvfb cannot start here; the window is not tested";
  }

  void TearDown() override {
    if (!display_.empty()) {
      std::string pids =
          CommandOutput(Env() + " xdotool search --name '^KORV$' getwindowpid 2>/dev/null");
      std::stringstream list(pids);
      for (pid_t pid; list >> pid;) StopAndWait(pid);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // The monitor is not our child; it is gone once /proc shows it dead.
  static void StopAndWait(pid_t pid) {
    kill(pid, SIGTERM);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
      size_t state = stat.rfind(')');
      if (state == std::string::npos || stat.compare(state + 2, 1, "Z") == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // Xvfb picks a free display itself and tells which on a pipe: the number,
  // then a newline in a write of its own. The pipe stays open until the
  // newline is in, since Xvfb gives up when it cannot write it.
  bool StartXvfb() {
    int ready[2];
    if (pipe(ready) != 0) return false;
    std::string log = (folder_ / "xvfb.log").string();
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(ready[0]);
      std::string fd = std::to_string(ready[1]);
      if (freopen(log.c_str(), "w", stderr) == nullptr) _exit(127);
      // -noreset: the grabs and searches come and go as clients; the server
      // is not to reset in between, as no desktop's does.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    if (xvfb_ < 0) return false;
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (c != '\n' || number.empty()) return false;
    display_ = ":" + number;
    return true;
  }

  // What tells why no window is seen: the X server's complaints and its
  // windows.
  std::string ServerState() const {
    return "Xvfb:\n" + ReadText(folder_ / "xvfb.log") + "windows:\n" +
           CommandOutput(Env() + " xwininfo -root -tree 2>&1");
  }

  std::string Env() const {
    return "DISPLAY=" + display_ + " XDG_RUNTIME_DIR=" + (folder_ / "runtime").string();
  }

  // The environment of a program that is to open its window here.
  std::vector<std::string> WindowEnvironment() const {
    return {"-PC_SNAPSHOT",        "-PC_INPUT",
            "-WAYLAND_DISPLAY",    "PC_SCREEN=window",
            "DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string()};
  }

  // The monitor's windows, once there is one: the monitor maps its window
  // on its own time, later than the program's exit on a loaded machine.
  std::vector<std::string> Windows() const {
    std::vector<std::string> list;
    for (int attempt = 0; attempt < 100 && list.empty(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::string ids = CommandOutput(Env() + " xdotool search --name '^KORV$' 2>/dev/null");
      for (size_t at = 0; at < ids.size();) {
        size_t end = ids.find('\n', at);
        list.push_back(ids.substr(at, end - at));
        at = end == std::string::npos ? ids.size() : end + 1;
      }
    }
    return list;
  }

  // Grabs the window until `shown` holds for the grab, giving up after a
  // generous while: the monitor draws on its own time, and a program shows
  // its picture while drawing it.
  pc::gx::Png Grab(const std::string& window,
                   const std::function<bool(const pc::gx::Png&)>& shown) {
    std::string path = (folder_ / "grab.png").string();
    pc::gx::Png png;
    for (int attempt = 0; attempt < 100; ++attempt) {
      CommandOutput(Env() + " import -window " + window + " " + path + " 2>/dev/null");
      if (pc::gx::ReadPng(path, png) && png.width > 0 && png.height > 0 && shown(png)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return png;
  }

  std::filesystem::path folder_;
  std::string display_;
  pid_t xvfb_ = -1;
};

}  // namespace korv::testing
