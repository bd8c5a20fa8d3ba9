// A conversion that does not finish leaves nothing under the output's name.
// The real program runs in the background and is held in the middle of a
// conversion: its script snaps the screen into a FIFO whose pipe is full, so
// the program waits there until the test reads it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imgconv/tests/imgconv_session.h"
#include "imgconv/tests/test_images.h"

namespace imgconv::testing {
namespace {

std::string ClickField(int field) {
  return "click left 200 " + std::to_string(10 * (11 + field) - 2) + "\n";
}

// Whether descriptor `fd` of process `pid` is open write-only.
bool OpenForWriting(pid_t pid, const std::filesystem::path& fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd.string());
  for (std::string word; info >> word;) {
    if (word == "flags:" && info >> word)
      return (std::stoul(word, nullptr, 8) & O_ACCMODE) == O_WRONLY;
  }
  return false;
}

class UnfinishedOutputTest : public ImgconvSession {
 protected:
  // Starts imgconv on `script`, which snaps into Path("held"), with the
  // session's settings and `environment`; returns once the program waits on
  // the snapshot, or false when it ended or did not get there.
  bool StartHeld(const std::string& script, const std::vector<std::string>& environment = {}) {
    const std::string fifoPath = Path("held");
    if (mkfifo(fifoPath.c_str(), 0600) != 0) return false;
    std::ofstream(Path("script.txt")) << script;
    std::vector<std::string> settings = Environment(Path("script.txt"));
    settings.insert(settings.end(), environment.begin(), environment.end());
    // Opened before the program snaps, so it finds a reader, and filled, so
    // its first write waits.
    fifo_ = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int filler = open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo_ < 0 || filler < 0) return false;
    const std::vector<char> junk(4096);
    while (write(filler, junk.data(), junk.size()) > 0) {
    }
    close(filler);
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& s : settings) {
        if (s[0] == '-') {
          unsetenv(s.c_str() + 1);
        } else {
          setenv(s.substr(0, s.find('=')).c_str(), s.c_str() + s.find('=') + 1, 1);
        }
      }
      const int quiet = open("/dev/null", O_RDWR);
      dup2(quiet, 0);
      dup2(quiet, 1);
      const int errors = open(Path("errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(errors, 2);
      if (chdir(WorkPath("").c_str()) != 0) _exit(127);
      const std::string program = std::string(KORV_BIN) + "/imgconv";
      execl(program.c_str(), program.c_str(), nullptr);
      _exit(127);
    }
    // The program holds the FIFO open for writing (not the reader it took
    // over before its exec): it is inside the snapshot. The wait
    // is bounded so a program that never snaps cannot hold the test up.
    const std::string descriptors = "/proc/" + std::to_string(pid_) + "/fd";
    for (int i = 0; i < 2000; ++i) {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(descriptors, ignored)) {
        if (std::filesystem::read_symlink(entry.path(), ignored) == fifoPath &&
            OpenForWriting(pid_, entry.path().filename())) {
          return true;
        }
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ADD_FAILURE() << "ended with " << status << ": "
                      << korv::testing::ReadText(Path("errors.txt"));
        pid_ = -1;
        return false;
      }
      usleep(10000);
    }
    return false;
  }

  // Lets the held program go on: the snapshot is read to its end.
  void Release() {
    fcntl(fifo_, F_SETFL, fcntl(fifo_, F_GETFL) & ~O_NONBLOCK);
    char buffer[4096];
    while (read(fifo_, buffer, sizeof buffer) > 0) {
    }
  }

  // The held program's end: its exit status, or 128 + the signal that ended it.
  int Wait() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fifo_ >= 0) close(fifo_);
    ImgconvSession::TearDown();
  }

  pid_t pid_ = -1;
  int fifo_ = -1;
};

// 6RN to TGA of a picture of 200 rows, held after 50 of them.
std::string SixRnToTgaHeld(const std::string& fifo) {
  return ClickField(1) + "type PIC\nkey Enter\n" + ClickField(3) + "type OUT\nkey Enter\n" +
         "key Enter\nafter 50 polls\nsnap " + fifo + "\n";
}

TEST_F(UnfinishedOutputTest, ASignalThatEndsTheProgramDeletesThePictureCutShort) {
  const struct {
    int signalNumber;
    std::vector<std::string> environment;
    bool ends;
  } cases[] = {
      {SIGTERM, {}, true},           {SIGHUP, {}, true},  {SIGQUIT, {}, true},
      {SIGINT, {"CHKMEM=ON"}, true}, {SIGINT, {}, false},  // ignored without the Ctrl-Break check
  };
  const Picture picture = BandsAndNoise(300, 200, 7);
  WriteFile(ImagePath("PIC.6RN"), Expected6rn(picture, true));
  WriteFile(ImagePath("OLD.TGA"), {1, 2, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signalNumber) + std::string(c.ends ? "" : " ignored"));
    std::filesystem::remove(ImagePath("OUT.TGA"));
    std::filesystem::remove(Path("held"));
    ASSERT_TRUE(StartHeld(SixRnToTgaHeld(Path("held")), c.environment));
    ASSERT_TRUE(HasImage("OUT.TGA")) << "held inside the conversion";
    kill(pid_, c.signalNumber);
    Release();
    const int status = Wait();
    close(fifo_);
    fifo_ = -1;
    if (c.ends) {
      EXPECT_EQ(status, 128 + c.signalNumber);
      EXPECT_FALSE(HasImage("OUT.TGA")) << "the TGA cut short is gone";
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(ImageFile("OUT.TGA").size(), 18u + 4u * 300u * 200u);
    }
    EXPECT_EQ(ImageFile("OLD.TGA"), (std::vector<uint8_t>{1, 2, 3}));
  }
}

TEST_F(UnfinishedOutputTest, AReadErrorStopDeletesThePictureCutShort) {
  // 64 KB of store take the 120,000 bytes of pixels in two fills; the input
  // goes between them.
  const struct {
    const char* what;
    bool removed;
    int status;
  } cases[] = {
      {"shortened", false, 100},
      {"removed", true, 2},
  };
  WriteFile(ImagePath("OLD.6RN"), {1, 2, 3});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image("PIC.TGA", BandsAndNoise(200, 200, 3));
    std::filesystem::remove(ImagePath("OUT.6RN"));
    std::filesystem::remove(Path("held"));
    const std::string script = ClickField(1) + "type PIC\nkey Enter\n" + ClickField(2) +
                               ClickField(3) + "type OUT\nkey Enter\n" +
                               "key Enter\nafter 50 polls\nsnap " + Path("held") + "\n";
    ASSERT_TRUE(StartHeld(script, {"PC_XMS_KB=64"}));
    ASSERT_TRUE(HasImage("OUT.6RN")) << "held inside the conversion";
    if (c.removed) {
      std::filesystem::remove(ImagePath("PIC.TGA"));
    } else {
      std::filesystem::resize_file(ImagePath("PIC.TGA"), 1000);
    }
    Release();
    EXPECT_EQ(Wait(), c.status);
    close(fifo_);
    fifo_ = -1;
    EXPECT_FALSE(HasImage("OUT.6RN")) << "the 6RN cut short is gone";
    EXPECT_EQ(ImageFile("OLD.6RN"), (std::vector<uint8_t>{1, 2, 3}));
  }
}

}  // namespace
}  // namespace imgconv::testing
