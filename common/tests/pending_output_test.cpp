#include "common/pending_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace korv {
namespace {

namespace fs = std::filesystem;

// Gives a test its own folder, removed afterwards with all it holds.
class PendingOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array rather than a pointer to a literal, because mkdtemp writes the final name over the
    // X characters.
    char pattern[] = "/tmp/pending-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string At(const std::string& name) const { return dir + "/" + name; }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sorted because a directory is listed in no fixed order. Names with a leading dot are included,
  // which the tests of files aside depend on.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir;
};

testing::AssertionResult Succeeded(const Status& status) {
  if (status) return testing::AssertionSuccess();
  return testing::AssertionFailure() << status.GetError().text;
}

std::string ErrorOf(const Status& status) {
  return status ? "(no error)" : status.GetError().text;
}

TEST_F(PendingOutputTest, TheOlderFileStaysUntilTheNewOneIsCommitted) {
  Put(At("out"), "old");
  chmod(At("out").c_str(), 0444);  // read-only: the writer still gets in
  PendingOutput output;
  ASSERT_TRUE(Succeeded(output.Begin("tool", At("out"))));
  Put(output.writtenPath(), "new");
  ASSERT_FALSE(Get(output.writtenPath()).empty());
  EXPECT_EQ(Get(At("out")), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});  // nothing named beside it
  ASSERT_TRUE(Succeeded(output.Commit()));
  EXPECT_EQ(Get(At("out")), "new");
  EXPECT_EQ(fs::status(At("out")).permissions(), fs::perms(0444));
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});

  ASSERT_TRUE(Succeeded(output.Begin("tool", At("gone"))));
  Put(output.writtenPath(), "never");
  output.Discard();
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
}

TEST_F(PendingOutputTest, DevicesAndFifosAreWrittenIntoNotReplaced) {
  PendingOutput output;
  ASSERT_TRUE(Succeeded(output.Begin("tool", "/dev/null")));
  EXPECT_TRUE(output.direct());
  ASSERT_TRUE(Succeeded(output.Commit()));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  pid_t reader = fork();
  if (reader == 0) {
    std::ifstream in(At("fifo"));
    std::string text(std::istreambuf_iterator<char>(in), {});
    _exit(text == "through" ? 0 : 1);
  }
  ASSERT_TRUE(Succeeded(output.Begin("tool", At("fifo"))));
  EXPECT_TRUE(output.direct());
  Put(output.writtenPath(), "through");
  ASSERT_TRUE(Succeeded(output.Commit()));
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::is_fifo(At("fifo")));

  EXPECT_EQ(ErrorOf(output.Begin("tool", dir)), "is a folder");
}

// A link to an open file that no folder holds any more (a deleted file
// seen through /proc) leaves no name to put the new file under.
TEST_F(PendingOutputTest, ALinkToAFileWithoutANameIsRefused) {
  Put(At("gone"), "old");
  const int fd = open(At("gone").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(unlink(At("gone").c_str()), 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(fd), At("link"));
  PendingOutput output;
  EXPECT_EQ(ErrorOf(output.Begin("tool", At("link"))),
            "leads to an open file that no folder holds; name a file or a pipe");
  EXPECT_TRUE(fs::is_symlink(At("link")));
  EXPECT_EQ(Names(), std::vector<std::string>{"link"});
  close(fd);
}

// Where the file aside needs a name, it has one the next run recognises.
TEST_F(PendingOutputTest, ANamedFileAsideIsMovedIntoPlace) {
  Put(At("out"), "old");
  PendingOutput output;
  ASSERT_TRUE(Succeeded(output.Begin("tool", At("out"), false)));
  const std::string aside = ".tool-" + std::to_string(getpid()) + "-0";
  EXPECT_EQ(output.writtenPath(), At(aside));
  Put(output.writtenPath(), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{aside, "out"}));
  ASSERT_TRUE(Succeeded(output.Commit()));
  EXPECT_EQ(Get(At("out")), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
}

// A file aside left by a run that was killed goes with the next run that
// needs a named file aside in its folder; one of a live process, another
// program's or not of that form stays.
TEST_F(PendingOutputTest, TheNextRunRemovesWhatAKilledRunLeft) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = ".tool-" + std::to_string(gone) + "-0";
  const std::string live = ".tool-" + std::to_string(getppid()) + "-0";
  for (const std::string& name : {stale, live, std::string(".other-1-0"), std::string(".tool-x-0"),
                                  ".tool-" + std::to_string(gone) + "-"}) {
    Put(At(name), "left");
  }
  PendingOutput output;
  ASSERT_TRUE(Succeeded(output.Begin("tool", At("out"), false)));
  output.Discard();
  const std::vector<std::string> kept = {".other-1-0", ".tool-" + std::to_string(gone) + "-", live,
                                         ".tool-x-0"};
  std::vector<std::string> sortedKept = kept;
  std::sort(sortedKept.begin(), sortedKept.end());
  EXPECT_EQ(Names(), sortedKept);
}

// A signal the run started ignoring (a hang-up under nohup) stays ignored
// once the watch is set: the output is still written. One it did not
// ignore removes the file aside and ends the run by that signal.
TEST_F(PendingOutputTest, AnIgnoredSignalStaysIgnoredAndAWatchedOneRemovesTheFileAside) {
  for (const bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "ignored" : "watched");
    const std::string out = At(ignored ? "kept" : "gone");
    const pid_t child = fork();
    if (child == 0) {
      if (ignored) signal(SIGHUP, SIG_IGN);
      PendingOutput output;
      if (!output.Begin("tool", out, false)) _exit(3);
      raise(SIGHUP);
      _exit(output.Commit() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_TRUE(fs::exists(out));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
      EXPECT_FALSE(fs::exists(out));
    }
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace korv
