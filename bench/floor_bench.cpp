// 6rntool against the floor of each conversion, on a disk: encode and plain
// encode of a photograph-like TGA and decode of a plain 6RN, each beside
// korv-conversion-floor (the least a program must do to write the same
// bytes, in 1 MB writes), and a batch of small pictures converted by
// `xargs -P` beside `cp` of the same files under the same xargs.
//
//   korv-bench-floor [--dir DIR] [--size WxH] [--files N] [--jobs N] [--repeat N]
//                    [--baseline OTHER-6RNTOOL]
//
// The files go to DIR (/var/tmp/korv-bench-floor by default: a disk, not
// memory, since what is measured is how the writes meet the disk). Before
// every timed run the file system is synced and the run's output removed,
// so no run pays for the writeback of the one before and every run
// creates its file anew. The programs run in turn --repeat times (7 by
// default) and the medians are compared. --baseline times another 6rntool
// (an older build) in the same turns, for a before and after in one run.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/process_runs.h"

namespace {

using bench::Measure;
using bench::Median;
using bench::Run;

void SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    syncfs(fd);
    close(fd);
  }
}

bool SameBytes(const std::string& a, const std::string& b) {
  return Measure({"cmp", "-s", a, b}).status == 0;
}

// One row: each command (ours, the floor, maybe the baseline) writing
// `output`, timed in turn; the ratios are over the last command's median.
struct Row {
  std::string name;
  std::vector<std::vector<std::string>> commands;
  std::vector<std::string> outputs;  // removed before each run
};

void TimeRows(const std::vector<Row>& rows, const std::string& dir, int repeats,
              const std::vector<std::string>& columns) {
  std::printf("%-34s", "");
  for (const std::string& c : columns) std::printf(" %12s", c.c_str());
  std::printf("   ratios over the last\n");
  for (const Row& row : rows) {
    std::vector<std::vector<Run>> runs(row.commands.size());
    for (int r = 0; r < repeats; ++r) {
      for (size_t c = 0; c < row.commands.size(); ++c) {
        for (const std::string& out : row.outputs) std::filesystem::remove(out);
        SyncFolder(dir);
        runs[c].push_back(Measure(row.commands[c]));
      }
    }
    std::vector<Run> medians;
    for (const std::vector<Run>& r : runs) medians.push_back(Median(r));
    std::printf("%-34s", row.name.c_str());
    for (const Run& m : medians) std::printf(" %10.3f s", m.seconds);
    for (size_t c = 0; c + 1 < medians.size(); ++c) {
      std::printf(" %6.2fx", medians[c].seconds / medians.back().seconds);
    }
    for (const Run& m : medians) {
      if (m.status != 0) std::printf("  FAILED (%d)", m.status);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = "/var/tmp/korv-bench-floor", baseline;
  int width = 4000, height = 3000, files = 500, jobs = 3, repeats = 7;
  auto usage = [&] {
    std::fprintf(stderr,
                 "usage: %s [--dir DIR] [--size WxH] [--files N] [--jobs N] [--repeat N] "
                 "[--baseline OTHER-6RNTOOL]\n",
                 argv[0]);
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 == argc) return usage();
    const char* value = argv[++i];
    if (a == "--dir") {
      dir = value;
    } else if (a == "--size") {
      if (std::sscanf(value, "%dx%d", &width, &height) != 2 || width <= 0 || width > 0xFFFF ||
          height <= 0 || height > 0xFFFF) {
        return usage();
      }
    } else if (a == "--files") {
      files = std::max(1, std::atoi(value));
    } else if (a == "--jobs") {
      jobs = std::max(1, std::atoi(value));
    } else if (a == "--repeat") {
      repeats = std::max(1, std::atoi(value));
    } else if (a == "--baseline") {
      baseline = std::filesystem::absolute(value);
    } else {
      return usage();
    }
  }
  const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path();
  const std::string tool = bin / "6rntool", floor = bin / "korv-conversion-floor";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/batch");

  // One picture, and the floor's outputs checked against 6rntool's.
  const std::string tga = dir + "/in.tga", plain = dir + "/plain.6rn", out = dir + "/out",
                    floorOut = dir + "/floor.out";
  bench::MakeTga(tga, width, height, 24, bench::Pattern::kPhotograph);
  struct Step {
    const char* name;
    std::vector<std::string> ours, floor;
    std::string in;
  };
  Measure({tool, "encode", tga, plain, "--plain"});
  const Step steps[] = {
      {"6rntool encode", {"encode", tga, out}, {floor, "encode", tga, floorOut}, tga},
      {"6rntool encode --plain",
       {"encode", tga, out, "--plain"},
       {floor, "plain", tga, floorOut},
       tga},
      {"6rntool decode (plain 6RN)", {"decode", plain, out}, {floor, "decode", plain, floorOut},
       plain},
  };
  std::vector<Row> rows;
  for (const Step& s : steps) {
    std::vector<std::string> ours = {tool};
    ours.insert(ours.end(), s.ours.begin(), s.ours.end());
    if (Measure(ours).status != 0 || Measure(s.floor).status != 0 || !SameBytes(out, floorOut)) {
      std::fprintf(stderr, "%s: the floor does not write 6rntool's bytes\n", s.name);
      return 1;
    }
    Row row{std::string(s.name) + " " + std::to_string(width) + "x" + std::to_string(height),
            {ours},
            {out, floorOut}};
    if (!baseline.empty()) {
      std::vector<std::string> old = ours;
      old[0] = baseline;
      row.commands.push_back(old);
    }
    row.commands.push_back(s.floor);
    rows.push_back(row);
  }
  std::vector<std::string> columns = {"6rntool"};
  if (!baseline.empty()) columns.push_back("baseline");
  columns.push_back("floor");
  std::printf("%dx%d photograph, 24 bits, in %s, medians of %d\n", width, height, dir.c_str(),
              repeats);
  TimeRows(rows, dir, repeats, columns);

  // The batch: many small pictures, a process each, `jobs` at a time.
  const std::string list = dir + "/batch.list";
  std::vector<std::string> outputs, copies;
  {
    FILE* names = std::fopen(list.c_str(), "w");
    for (int i = 0; i < files; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/batch/pic%04d.tga", i);
      bench::MakeTga(dir + name, 640, 480, 24, bench::Pattern::kPhotograph);
      std::fprintf(names, "%s%s\n", dir.c_str(), name);
      outputs.push_back(dir + name + ".6rn");
      copies.push_back(dir + name + ".copy");
    }
    std::fclose(names);
  }
  auto xargs = [&](std::vector<std::string> command) {
    std::vector<std::string> line = {"xargs", "-P", std::to_string(jobs), "-a", list, "-I{}"};
    line.insert(line.end(), command.begin(), command.end());
    return line;
  };
  Row batch{"batch " + std::to_string(files) + " x 640x480, -P" + std::to_string(jobs),
            {xargs({tool, "encode", "{}", "{}.6rn"})},
            outputs};
  Row floorBatch{"  the floor in the same batch",
                 {xargs({floor, "encode", "{}", "{}.6rn"})},
                 outputs};
  if (!baseline.empty()) batch.commands.push_back(xargs({baseline, "encode", "{}", "{}.6rn"}));
  for (Row* r : {&batch, &floorBatch}) {
    r->commands.push_back(xargs({"cp", "{}", "{}.copy"}));
    r->outputs.insert(r->outputs.end(), copies.begin(), copies.end());
  }
  columns.back() = "cp";
  std::printf("\n");
  TimeRows({batch}, dir, repeats, columns);
  TimeRows({floorBatch}, dir, repeats, {"floor", "cp"});
  std::filesystem::remove_all(dir);
  return 0;
}
