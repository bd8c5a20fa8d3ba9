/*
 * Runs the built program as a child process, collects its exit status and both output streams, and
 * makes or reads back the pictures tests compare. RunTool and RunToolOnTerminal both spawn through
 * Start and reap through Wait; they differ in what the child's descriptor 2 is, a scratch file or
 * a pseudo-terminal. Scratch files are named after this process's id, so runs within one process
 * must follow one another. UseXmsInProcess changes this process's own environment instead, which
 * later children inherit through Environment until a gtest listener puts it back.
 */
#include "6rntool/tests/tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>

#include "base/byte_order.h"
#include "pc/xms/xms.h"

extern char** environ;

namespace sixrntool::testing {
namespace {

std::vector<std::string> Environment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    // Without this test an overridden name would reach the child twice, once with the inherited
    // value and once with the new one.
    if (!overrides.contains(entry.substr(0, entry.find('=')))) result.push_back(entry);
  }
  for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
  return result;
}

// The pointers lead into `strings`, which must outlive the result and stay unchanged; posix_spawn
// finds the end of each array by the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Starts `program` (6rntool when empty) in `dir` with stdin from
// /dev/null, stdout to `outFile` and stderr to the descriptor `errFd`;
// returns its process id.
pid_t Start(const std::string& dir, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment, const std::string& outFile,
            int errFd, const std::string& program = "") {
  std::vector<std::string> argv = {program.empty() ? std::string(KORV_BIN) + "/6rntool" : program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = Environment(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Callers open errFd close-on-exec; the copy made at 2 lacks that flag, so it is the one the
  // program keeps.
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  // File actions run in the order added, so a relative outFile would be taken from the parent's
  // folder, not from `dir`.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  // Both pointer arrays are temporaries that live until the call returns, which is long enough:
  // the child has its own copies by then.
  int e = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(),
                      Pointers(envp).data());
  posix_spawn_file_actions_destroy(&actions);
  if (e != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// A child killed by a signal gives 128 plus the signal's number, as in a shell: SIGSEGV (11)
// becomes 139. An interrupted waitpid says nothing about the child, so it is repeated.
int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadText(const std::string& path) {
  Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

// The process id keeps test programs running side by side apart, but the same `what` gives the
// same path again within one process.
std::string Scratch(const char* what) {
  return std::filesystem::temp_directory_path() /
         ("6rntool-test-" + std::to_string(getpid()) + "." + what);
}

}  // namespace

Picture BandsAndNoise(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  Picture p{width, height, {}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (y < height / 2) {
        // Red steps by 16 a row and wraps after 16 rows; green changes every 8 pixels, so a run
        // here is 8 pixels long.
        p.pixels.push_back({uint8_t(y * 16), uint8_t(x / 8), 0x55});
      } else {
        // Braces evaluate the three random() calls left to right, so a seed gives the same picture
        // with every compiler.
        p.pixels.push_back({uint8_t(random()), uint8_t(random() % 3), uint8_t(random())});
      }
    }
  }
  return p;
}

Bytes MakeTga(const Picture& p, int depth, uint8_t alpha) {
  // Bytes left at zero mean no identification field, no colour map and a bottom-left origin, so
  // pixels start at byte 18.
  Bytes t(18, 0);
  t[2] = 2;
  korv::WriteLe16(&t[12], uint16_t(p.width));
  korv::WriteLe16(&t[14], uint16_t(p.height));
  t[16] = uint8_t(depth);
  // The test comes before the decrement, so the unsigned counter gives height - 1 down to 0: a
  // height of 3 visits rows 2, 1, 0.
  for (uint32_t row = p.height; row-- > 0;) {
    for (uint32_t x = 0; x < p.width; ++x) {
      const Rgb& c = p.pixels[size_t(row) * p.width + x];
      t.insert(t.end(), {c[2], c[1], c[0]});
      if (depth == 32) t.push_back(alpha);
    }
  }
  return t;
}

// Expects what MakeTga writes: a full header, then pixels straight at byte 18. In a picture 3 wide
// and 2 high, stored pixel 4 lands in row 2 - 1 - 1 = 0, column 1.
Picture TgaPicture(const Bytes& tga) {
  Picture p{korv::ReadLe16(&tga[12]), korv::ReadLe16(&tga[14]), {}};
  const size_t b = tga[16] / 8;
  p.pixels.resize(size_t(p.width) * p.height);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const uint8_t* at = &tga.at(18 + b * i);
    const size_t row = p.height - 1 - i / p.width;  // bottom row first
    p.pixels[row * p.width + i % p.width] = {at[2], at[1], at[0]};
  }
  return p;
}

Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("not a PNG: " + path);
  }
  // Must be set between the begin call, which fills in the size, and the finish call, which
  // converts to it: three bytes a pixel, as in Rgb. The zero stride below means rows without
  // padding.
  image.format = PNG_FORMAT_RGB;
  Picture p{image.width, image.height, std::vector<Rgb>(size_t(image.width) * image.height)};
  if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) {
    throw std::runtime_error("bad PNG: " + path);
  }
  return p;
}

std::string TempDir() {
  std::string pattern = Scratch("XXXXXX");
  // mkdtemp replaces the six X's in place, so afterwards `pattern` is the path of the new folder.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return pattern;
}

void RemoveDir(const std::string& dir) {
  std::filesystem::remove_all(dir);
}

std::vector<std::string> FolderNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename());
  }
  // The directory iterator promises no order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

Outcome RunTool(const std::string& dir, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::string& program) {
  const std::string outFile = Scratch("out"), errFile = Scratch("err");
  int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Outcome o;
  o.status = Wait(Start(dir, arguments, environment, outFile, errFd, program));
  close(errFd);
  // Read only after Wait, when the program has ended and its output is complete.
  o.out = ReadText(outFile);
  o.err = ReadText(errFile);
  std::remove(outFile.c_str());
  std::remove(errFile.c_str());
  return o;
}

Outcome RunToolOnTerminal(const std::string& dir, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const std::string outFile = Scratch("out");
  Outcome o;
  pid_t pid = Start(dir, arguments, environment, outFile, terminal);
  // The parent must give up its own end: while it stayed open, the read loop below would never see
  // the terminal close.
  close(terminal);
  char buffer[4096];
  // Reading ends at 0 or at an error such as the EIO Linux gives once the last terminal end
  // closes; EINTR only repeats it. Draining comes before Wait because a child with much to say
  // would block on a full terminal.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);) {
    if (n > 0) o.err.append(buffer, size_t(n));
  }
  close(master);
  o.status = Wait(pid);
  o.out = ReadText(outFile);
  std::remove(outFile.c_str());
  return o;
}

namespace {

// Gives the environment's PC_XMS_KB back, and a fresh driver, when the test
// that sized the store ends: the tools the next test starts inherit this
// process's environment.
class XmsSizeRestorer : public ::testing::EmptyTestEventListener {
 public:
  XmsSizeRestorer() {
    // An empty before_ records that the variable was unset, which OnTestEnd restores with unsetenv
    // rather than with an empty value.
    if (const char* value = getenv("PC_XMS_KB")) before_ = value;
  }
  void Sized() { sized_ = true; }
  void OnTestEnd(const ::testing::TestInfo&) override {
    // gtest calls this after every test; only one that called UseXmsInProcess has anything to
    // undo.
    if (!sized_) return;
    sized_ = false;
    if (before_) {
      setenv("PC_XMS_KB", before_->c_str(), 1);
    } else {
      unsetenv("PC_XMS_KB");
    }
    pc::xms::Reset();
  }

 private:
  std::optional<std::string> before_;
  bool sized_ = false;
};

}  // namespace

void UseXmsInProcess(const std::string& kb) {
  // gtest owns and deletes the listener.
  static XmsSizeRestorer* const restorer = [] {
    auto* listener = new XmsSizeRestorer;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
  }();
  // The listener is made on the first call only, and before the setenv below, so it saves the
  // value from outside the tests and not one a test chose.
  restorer->Sized();
  setenv("PC_XMS_KB", kb.c_str(), 1);
  pc::xms::Reset();
}

}  // namespace sixrntool::testing
