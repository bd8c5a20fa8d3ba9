// A program run in the background and held at a FIFO it
// writes (its snapshot or its trace): the FIFO's pipe is filled before the
// program starts, so the program's first write there waits until the test
// reads. The test then acts on the held program (a signal, a file changed
// under it) and lets it go on.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korv::testing {

class HeldRun {
 public:
  HeldRun() = default;
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;
  ~HeldRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fifo_ >= 0) close(fifo_);
  }

  // Makes `fifoPath` (a new name) the FIFO, then starts the built `program`
  // in `folder` with `arguments` and the `environment` settings
  // ("NAME=value", "-NAME" to remove), standard input and output on
  // /dev/null, standard error into `errorsPath`. False when the FIFO cannot
  // be made.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment, const std::string& folder,
             const std::string& fifoPath, const std::string& errorsPath) {
    fifoPath_ = fifoPath;
    errorsPath_ = errorsPath;
    if (mkfifo(fifoPath.c_str(), 0600) != 0) return false;
    // Opened before the program, so it finds a reader, and filled, so its
    // first write waits.
    fifo_ = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int filler = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo_ < 0 || filler < 0) return false;
    const std::vector<char> junk(4096);
    while (write(filler, junk.data(), junk.size()) > 0) {
    }
    close(filler);
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& e : environment) {
        if (e[0] == '-') {
          unsetenv(e.c_str() + 1);
        } else {
          setenv(e.substr(0, e.find('=')).c_str(), e.c_str() + e.find('=') + 1, 1);
        }
      }
      const int quiet = open("/dev/null", O_RDWR);
      const int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(quiet, 0);
      dup2(quiet, 1);
      dup2(errors, 2);
      if (chdir(folder.c_str()) != 0) _exit(127);
      const std::string path = std::string(KORV_BIN) + "/" + program;
      std::vector<char*> argv = {const_cast<char*>(path.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    return pid_ > 0;
  }

  // Waits until the program holds the FIFO open for writing (it is then at
  // its write, or about to be) and every path of `alsoHeld` open; false when
  // it ended first. The wait is bounded so a program that never gets there
  // cannot hold the test up.
  bool WaitUntilHeld(const std::vector<std::string>& alsoHeld = {}) {
    for (int i = 0; i < 2000; ++i) {
      bool all = Holds(fifoPath_, true);
      for (const std::string& path : alsoHeld) all = all && Holds(path, false);
      if (all) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ADD_FAILURE() << "ended with " << status << " before it was held: " << Errors();
        pid_ = -1;
        return false;
      }
      usleep(10000);
    }
    return false;
  }

  // Lets the held program go on: the FIFO is read to its end.
  void Release() {
    fcntl(fifo_, F_SETFL, fcntl(fifo_, F_GETFL) & ~O_NONBLOCK);
    char buffer[4096];
    while (read(fifo_, buffer, sizeof buffer) > 0) {
    }
    close(fifo_);
    fifo_ = -1;
  }

  // The program's end: its exit status, or 128 + the signal that ended it.
  int Wait() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t pid() const { return pid_; }
  std::string Errors() const {
    std::ifstream errors(errorsPath_, std::ios::binary);
    std::stringstream text;
    text << errors.rdbuf();
    return text.str();
  }

 private:
  // Whether the program has `path` open (for writing only when `writing`:
  // not the reader it took over before its exec).
  bool Holds(const std::string& path, bool writing) const {
    const std::string process = "/proc/" + std::to_string(pid_);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", ignored)) {
      if (std::filesystem::read_symlink(entry.path(), ignored) != path) continue;
      if (!writing) return true;
      std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
      for (std::string word; info >> word;) {
        if (word == "flags:" && info >> word &&
            (std::stoul(word, nullptr, 8) & O_ACCMODE) == O_WRONLY) {
          return true;
        }
      }
    }
    return false;
  }

  pid_t pid_ = -1;
  int fifo_ = -1;
  std::string fifoPath_;
  std::string errorsPath_;
};

}  // namespace korv::testing
