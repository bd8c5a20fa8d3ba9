// 6rntool writing into a big folder beside an empty one: a batch of N
// files into one folder must cost N times one file, not N times the
// folder's size. Each run of 6rntool (decode, and encode) writes a new file
// into an empty folder and into one of 20,000 files, in turn, and the
// medians are printed side by side with their ratio.
//
//   korv-bench-folder [--dir DIR] [--files N] [--repeat N]
//
// --dir is where the folders go (/dev/shm when there is one, else the
// temporary directory), --files the size of the big folder (20000),
// --repeat the runs of each kind (101).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Seconds one run of `command` took, or a negative number when it failed.
double Measure(const std::vector<std::string>& command) {
  std::vector<std::string> copy = command;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A 64x64 uncompressed 24-bit TGA of a few colours.
void WriteTga(const fs::path& path) {
  std::vector<uint8_t> bytes(18 + 64 * 64 * 3);
  bytes[2] = 2;
  bytes[12] = 64;
  bytes[14] = 64;
  bytes[16] = 24;
  for (size_t i = 18; i < bytes.size(); ++i) bytes[i] = uint8_t((i / 48) * 37);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  int files = 20000, repeat = 101;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--dir") base = argv[i + 1];
    if (option == "--files") files = std::atoi(argv[i + 1]);
    if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
  }
  const fs::path self = fs::canonical("/proc/self/exe");
  const std::string tool = self.parent_path() / "6rntool";
  const fs::path work = base / ("korv-bench-folder-" + std::to_string(getpid()));
  const fs::path empty = work / "empty", full = work / "full";
  fs::create_directories(empty);
  fs::create_directories(full);
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Pic%05d.tga", i);
    std::ofstream(full / name) << "x";
  }
  const std::string tga = work / "in.tga", sixRn = work / "in.6rn";
  WriteTga(tga);
  if (Measure({tool, "encode", tga, sixRn}) < 0) {
    std::fprintf(stderr, "korv-bench-folder: %s cannot encode %s\n", tool.c_str(), tga.c_str());
    return 1;
  }
  std::printf("6rntool, median of %d runs, a new file each run (ms)\n", repeat);
  std::printf("%-10s %10s %14s %8s\n", "step", "empty", "20000 files", "ratio");
  int status = 0;
  for (const auto& [step, input, extension] :
       {std::tuple<const char*, std::string, const char*>{"decode", sixRn, ".TGA"},
        {"encode", tga, ".6RN"}}) {
    std::vector<double> inEmpty, inFull;
    for (int run = 0; run < repeat; ++run) {
      const std::string name = "OUT" + std::to_string(run) + extension;
      for (const fs::path& folder : {empty, full}) {
        const double seconds = Measure({tool, step, input, folder / name});
        if (seconds < 0) status = 1;
        (folder == empty ? inEmpty : inFull).push_back(seconds);
        fs::remove(folder / name);  // the big folder stays at its size
      }
    }
    const double a = Median(inEmpty) * 1000, b = Median(inFull) * 1000;
    std::printf("%-10s %10.2f %14.2f %8.3f\n", step, a, b, b / a);
  }
  fs::remove_all(work);
  if (status != 0) std::fprintf(stderr, "korv-bench-folder: a run of 6rntool failed\n");
  return status;
}
