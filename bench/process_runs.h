// Whole processes timed from outside, as the benchmarks compare programs:
// the wall time from spawn to exit, the status, and the peak resident
// memory of the process itself.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Run {
  double seconds = 0;
  long maxRssKb = 0;
  int status = 0;
};

// Runs `command` (looked up in PATH), with PC_XMS_KB set when `xmsKb` is.
inline Run Measure(const std::vector<std::string>& command, const char* xmsKb = nullptr) {
  std::vector<char*> argv;
  std::vector<std::string> copy = command;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (xmsKb != nullptr) setenv("PC_XMS_KB", xmsKb, 1);
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  Run run;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    run.status = -1;
    return run;
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.maxRssKb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The run of median time (the status and memory of the slowest run, so a
// failure is not hidden).
inline Run Median(std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run median = runs[runs.size() / 2];
  for (const Run& r : runs) {
    if (r.status != 0) median.status = r.status;
    median.maxRssKb = std::max(median.maxRssKb, r.maxRssKb);
  }
  return median;
}

}  // namespace bench
