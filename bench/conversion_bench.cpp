// imgconv's conversions on generated pictures (half flat bands, half
// noise; and a photograph-like one, a smooth gradient with noise of a few
// levels, about 1.5 pixels a run record), through the converters alone
// and end to end through 6rntool, each timed side by side with `cp` of the
// same input and with ImageMagick's `convert IN.tga rgba:OUT` of the same
// picture, and the peak resident memory of the process that converted.
//
//   korv-bench-conversion [--big] [--dir DIR] [--xms-kb KB[,KB...]] [--repeat N]
//
// --big adds 12000x8000; --dir is where the files go (/dev/shm when there
// is one, else the temporary directory); --xms-kb repeats every conversion with each
// extended memory size. Each conversion runs as a whole process like its
// peers (this program started again with --run), so its start-up is
// counted and its peak memory is its own. Every input is read once before
// timing starts, so all three find it in the page cache; the three are
// then run in turn N times (5 by default) and the medians compared, which
// keeps a busy moment of a shared machine from deciding a ratio.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/process_runs.h"
#include "imgconv/conv/converters.h"
#include "pc/dos/dos.h"
#include "pc/xms/xms.h"

namespace {

using bench::MakeTga;
using bench::Measure;
using bench::Median;
using bench::Pattern;
using bench::Run;

class QuietUi : public imgconv::ConversionUi {
 public:
  void ShowStatus(int16_t, std::string_view, bool) override {}
  void ShowBox(Box, std::string_view, std::string_view line1, std::string_view) override {
    std::fprintf(stderr, "refused: %.*s\n", int(line1.size()), line1.data());
  }
  bool PollKey(uint8_t&) override { return false; }
  void DeleteStoppedOutput(std::string_view) override {}
};

// The exit status of one conversion: 0, or 1 with the failure said.
int RunConversion(const std::string& job, const std::string& in, const std::string& out) {
  QuietUi ui;
  imgconv::LongPath input{std::string_view(in)}, output{std::string_view(out)};
  return pc::dos::RunProgram([&] {
    korv::Status converted;
    if (job == "plain") converted = imgconv::ConvertTgaToPlain6rn(input, output, ui);
    if (job == "encoded") converted = imgconv::ConvertTgaToEncoded6rn(input, output, ui);
    if (job == "tga24") converted = imgconv::Convert6rnToTga(input, output, false, ui);
    if (job == "tga32") converted = imgconv::Convert6rnToTga(input, output, true, ui);
    if (converted) return 0;
    std::fprintf(stderr, "failed: %s\n", converted.GetError().text.c_str());
    return 1;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--run") == 0)
    return RunConversion(argv[2], argv[3], argv[4]);

  bool big = false;
  int repeats = 5;
  // Memory-backed files by default: on a disk, writing back gigabytes of
  // outputs throttles whichever process happens to be writing.
  const std::filesystem::path memoryFiles = "/dev/shm";
  std::string dir =
      (std::filesystem::is_directory(memoryFiles) ? memoryFiles
                                                  : std::filesystem::temp_directory_path()) /
      "korv-bench";
  std::vector<std::string> xmsSizes = {std::to_string(pc::xms::kDefaultKb)};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--big") {
      big = true;
    } else if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--repeat" && i + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--xms-kb" && i + 1 < argc) {
      xmsSizes.clear();
      std::string list = argv[++i];
      for (size_t at = 0; at <= list.size();) {
        size_t comma = std::min(list.find(',', at), list.size());
        xmsSizes.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    } else {
      std::fprintf(stderr, "usage: %s [--big] [--dir DIR] [--xms-kb KB[,KB...]] [--repeat N]\n",
                   argv[0]);
      return 2;
    }
  }
  std::filesystem::create_directories(dir);
  const std::string self = std::filesystem::canonical("/proc/self/exe");
  struct Size {
    int width, height;
  };
  std::vector<Size> sizes = {{640, 480}, {4000, 3000}};
  if (big) sizes.push_back({12000, 8000});

  const std::string sixrntool = std::filesystem::path(self).parent_path() / "6rntool";
  const bool haveTool = std::filesystem::exists(sixrntool);

  std::printf("%-11s %-6s %-4s %-29s %5s %8s %6s %9s %8s %8s\n", "size", "kind", "bits",
              "conversion", "xmsKB", "seconds", "x cp", "convert/x", "peak MB", "store MB");
  struct Picture {
    Pattern pattern;
    const char* name;
    int depth;
  };
  const Picture pictures[] = {{Pattern::kBandsAndNoise, "bands", 24},
                              {Pattern::kBandsAndNoise, "bands", 32},
                              {Pattern::kPhotograph, "photo", 24}};
  for (const Size& s : sizes) {
    for (const Picture& picture : pictures) {
      const int depth = picture.depth;
      const std::string tga = dir + "/in.tga", plain = dir + "/plain.6rn",
                        encoded = dir + "/encoded.6rn", out = dir + "/out";
      MakeTga(tga, s.width, s.height, depth, picture.pattern);
      struct Job {
        const char* name;
        std::vector<std::string> command;
        std::string in;  // what cp copies beside it
      };
      std::vector<Job> jobs = {
          {"TGA -> plain 6RN", {self, "--run", "plain", tga, plain}, tga},
          {"TGA -> encoded 6RN", {self, "--run", "encoded", tga, encoded}, tga},
          {"encoded 6RN -> 24-bit TGA", {self, "--run", "tga24", encoded, out}, encoded},
          {"plain 6RN -> 32-bit TGA", {self, "--run", "tga32", plain, out}, plain},
      };
      if (haveTool) {
        jobs.push_back({"6rntool encode --plain", {sixrntool, "encode", tga, out, "--plain"}, tga});
        jobs.push_back({"6rntool encode", {sixrntool, "encode", tga, out}, tga});
        jobs.push_back(
            {"6rntool decode --24", {sixrntool, "decode", encoded, out, "--24"}, encoded});
      }
      const size_t kinds = jobs.size() * xmsSizes.size();
      std::vector<std::vector<Run>> cps(kinds), ours(kinds);
      std::vector<Run> converts;
      Measure({"cp", tga, out});  // the picture into the page cache
      for (int r = 0; r < repeats; ++r) {
        converts.push_back(Measure({"convert", tga, "rgba:" + out}));
        size_t kind = 0;
        for (const Job& j : jobs) {
          for (const std::string& kb : xmsSizes) {
            cps[kind].push_back(Measure({"cp", j.in, out}));
            ours[kind].push_back(Measure(j.command, kb.c_str()));
            ++kind;
          }
        }
      }
      const Run convert = Median(converts);
      size_t kind = 0;
      for (const Job& j : jobs) {
        for (const std::string& kb : xmsSizes) {
          const Run cp = Median(cps[kind]), run = Median(ours[kind]);
          ++kind;
          std::printf(
              "%5dx%-5d %-6s %-4d %-29s %5s %8.3f %6.2f %9.1f %8.1f %8.1f%s\n", s.width, s.height,
              picture.name, depth, j.name, kb.c_str(), run.seconds, run.seconds / cp.seconds,
              convert.status == 0 ? convert.seconds / run.seconds : 0.0, run.maxRssKb / 1024.0,
              std::atol(kb.c_str()) / 1024.0, run.status == 0 ? "" : "  FAILED");
        }
      }
      // cp itself against convert: how far ahead of ImageMagick any
      // converter that reads and writes the bytes can be.
      const Run cpOfTga = Median(cps[0]);
      std::printf("%5dx%-5d %-6s %-4d %-29s %5s %8.3f %6s %9.1f %8.1f%s\n", s.width, s.height,
                  picture.name, depth, "ImageMagick (cp: convert/x)", "", convert.seconds, "",
                  convert.seconds / cpOfTga.seconds, convert.maxRssKb / 1024.0,
                  convert.status == 0 ? "" : "  FAILED");
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
