// The picture loader beside GdkPixbuf's own PNG loader and vipsthumbnail,
// on the same picture: a whole load (gdk_pixbuf_new_from_file), a 256-pixel
// thumbnail (gdk_pixbuf_new_from_file_at_size, the pieces path thumbnailers
// use) and the size alone (gdk_pixbuf_get_file_info). Each is a process of
// its own, started again from this program with --run, so that its time
// and peak memory are its own; the medians of --repeat runs are shown.
//   korv-bench-pixbuf [--width W] [--height H] [--repeat N] [--dir DIR]
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/process_runs.h"

namespace {

// 197 KB that claim 32768 x 32768 pixels: one run a line.
void MakeClaimingFile(const std::string& path) {
  std::vector<uint8_t> file(1024, 0);
  file[0] = 0x80, file[1] = 0xE8, file[4] = 0x02;
  file[160] = 0, file[161] = 0x80, file[162] = 0, file[163] = 0x80;  // height, width 32768
  file[168] = 11;
  for (int line = 0; line < 32768; ++line) file.insert(file.end(), {10, 200, 30, 255, 0, 0x80});
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

// In a process of its own: the asked load, status 0 when it gave a picture.
int RunOne(const std::string& what, const char* path) {
  GError* error = nullptr;
  GdkPixbuf* picture = nullptr;
  if (what == "full") {
    picture = gdk_pixbuf_new_from_file(path, &error);
  } else if (what == "thumbnail") {
    picture = gdk_pixbuf_new_from_file_at_size(path, 256, 256, &error);
  } else if (what == "size") {
    int width = 0, height = 0;
    return gdk_pixbuf_get_file_info(path, &width, &height) != nullptr && width > 0 ? 0 : 1;
  }
  if (picture == nullptr) {
    std::fprintf(stderr, "%s: %s\n", path, error != nullptr ? error->message : "no picture");
    return 1;
  }
  g_object_unref(picture);
  return 0;
}

std::string Beside(const char* self, const std::string& name) {
  std::string folder = self;
  folder.erase(folder.rfind('/') + 1);
  return folder + name;
}

void Show(const std::string& label, const std::vector<bench::Run>& runs) {
  const bench::Run m = bench::Median(runs);
  if (m.status != 0) {
    std::printf("  %-44s failed (status %d)\n", label.c_str(), m.status);
    return;
  }
  std::printf("  %-44s %8.3f s %8.1f MB peak\n", label.c_str(), m.seconds, m.maxRssKb / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--run") == 0) return RunOne(argv[2], argv[3]);
  int width = 8000, height = 6000, repeat = 5;
  std::string dir = "/tmp";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--width")
      width = std::atoi(argv[i + 1]);
    else if (flag == "--height")
      height = std::atoi(argv[i + 1]);
    else if (flag == "--repeat")
      repeat = std::atoi(argv[i + 1]);
    else if (flag == "--dir")
      dir = argv[i + 1];
  }
  const std::string self =
      argv[0][0] == '/' ? argv[0] : std::string(getcwd(nullptr, 0)) + "/" + argv[0];
  const std::string tool = Beside(self.c_str(), "6rntool");
  const std::string loader = Beside(self.c_str(), "../lib/libpixbufloader-6rn.so");
  const std::string base = dir + "/korv-bench-pixbuf-" + std::to_string(getpid());
  const std::string tga = base + ".tga", encoded = base + ".6rn", plain = base + "-plain.6rn",
                    png = base + ".png", cache = base + ".loaders.cache",
                    thumb = base + "-thumb.png", claiming = base + "-claiming.6rn";
  bench::MakeTga(tga, width, height, 24, bench::Pattern::kPhotograph);
  MakeClaimingFile(claiming);
  // The system's loaders and ours, as the installed package registers them.
  const std::string register_loaders =
      "$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0) "
      "$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)/*.so '" +
      loader + "' > '" + cache + "'";
  if (bench::Measure({tool, "encode", tga, encoded}).status != 0 ||
      bench::Measure({tool, "encode", tga, plain, "--plain"}).status != 0 ||
      bench::Measure({tool, "png", encoded, png}).status != 0 ||
      bench::Measure({"sh", "-c", register_loaders}).status != 0) {
    std::fprintf(stderr, "korv-bench-pixbuf: cannot make the pictures\n");
    return 1;
  }
  // GdkPixbuf picks a loader by the MIME type the file's bytes give.
  const std::string share = base + "-share";
  const std::string mime = "mkdir -p '" + share +
                           "/mime/packages' && cp '" KORV_SOURCE_DIR "/desktop/korv-6rn.xml' '" +
                           share +
                           "/mime/packages' && "
                           "update-mime-database '" +
                           share + "/mime' >/dev/null 2>&1";
  if (bench::Measure({"sh", "-c", mime}).status != 0) {
    std::fprintf(stderr, "korv-bench-pixbuf: cannot make the MIME database\n");
    return 1;
  }
  setenv("XDG_DATA_DIRS", (share + ":/usr/share").c_str(), 1);
  setenv("GDK_PIXBUF_MODULE_FILE", cache.c_str(), 1);
  std::printf("%d x %d, photograph-like; medians of %d runs\n", width, height, repeat);
  struct Case {
    std::string label;
    std::vector<std::string> command;
  };
  const std::vector<Case> cases = {
      {"whole load, encoded 6RN", {self, "--run", "full", encoded}},
      {"whole load, plain 6RN", {self, "--run", "full", plain}},
      {"whole load, PNG (GdkPixbuf's loader)", {self, "--run", "full", png}},
      {"256 thumbnail, encoded 6RN", {self, "--run", "thumbnail", encoded}},
      {"256 thumbnail, plain 6RN", {self, "--run", "thumbnail", plain}},
      {"256 thumbnail, PNG (GdkPixbuf's loader)", {self, "--run", "thumbnail", png}},
      {"256 thumbnail, PNG (vipsthumbnail)", {"vipsthumbnail", png, "-s", "256", "-o", thumb}},
      {"size alone, encoded 6RN", {self, "--run", "size", encoded}},
      {"256 thumbnail, 197 KB claiming 32768 x 32768", {self, "--run", "thumbnail", claiming}},
      {"gdk-pixbuf-thumbnailer -s 128, the same",
       {"gdk-pixbuf-thumbnailer", "-s", "128", claiming, thumb}},
  };
  for (const Case& c : cases) {
    std::vector<bench::Run> runs;
    bench::Measure(c.command);  // the first run warms the page cache
    for (int r = 0; r < repeat; ++r) runs.push_back(bench::Measure(c.command));
    Show(c.label, runs);
  }
  for (const std::string& f : {tga, encoded, plain, png, cache, thumb, claiming}) unlink(f.c_str());
  bench::Measure({"rm", "-rf", share});
  return 0;
}
