// Loads pictures through GdkPixbuf, as an image viewer would, with whatever
// loaders GDK_PIXBUF_MODULE_FILE lists.
//   pixbuf_probe dump F        writes F's size and RGB pixels to standard output
//   pixbuf_probe refused F     exit 0 when F is refused with an error
//   pixbuf_probe type F        prints the format name GdkPixbuf takes F for
//   pixbuf_probe size F        prints "W H" as gdk_pixbuf_get_file_info finds them
//   pixbuf_probe scaled F N    dump of F loaded at N x N at most (kept in proportion)
//   pixbuf_probe pieces F SEED dump of F given to a loader in pieces of random sizes
//   pixbuf_probe areas F SEED  F given to a loader in pieces of random sizes:
//                              exit 0 when the updated areas cover the picture
//                              exactly once, each after the picture was prepared
//   pixbuf_probe modified F SEED COUNT
//                              COUNT copies of F with random bytes changed, each
//                              given to a loader: a picture or an error, never a crash
// A refusal names the error's code; with PIXBUF_PROBE_PEAK set, the peak
// resident memory is said on standard error at the end ("peak N KB").
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char* CodeName(const GError* error) {
  if (error->domain != GDK_PIXBUF_ERROR) return "another domain";
  switch (error->code) {
    case GDK_PIXBUF_ERROR_CORRUPT_IMAGE:
      return "corrupt image";
    case GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY:
      return "insufficient memory";
    case GDK_PIXBUF_ERROR_UNKNOWN_TYPE:
      return "unknown type";
    case GDK_PIXBUF_ERROR_FAILED:
      return "failed";
    default:
      return "another code";
  }
}

// Says why there is no picture.
void Refused(const char* path, GError* error) {
  if (error == nullptr) {
    std::printf("%s: no error given\n", path);
    return;
  }
  std::printf("%s: %s (%s)\n", path, error->message, CodeName(error));
  g_error_free(error);
}

GdkPixbuf* Load(const char* path) {
  GError* error = nullptr;
  GdkPixbuf* picture = gdk_pixbuf_new_from_file(path, &error);
  if (picture == nullptr) Refused(path, error);
  return picture;
}

// "W H" on a line, then the rows as RGB bytes.
int Dump(const char* path, GdkPixbuf* picture) {
  if (picture == nullptr) return 1;
  const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
  if (gdk_pixbuf_get_n_channels(picture) != 3) {
    std::printf("%s: %d channels, not RGB\n", path, gdk_pixbuf_get_n_channels(picture));
    return 1;
  }
  std::printf("%d %d\n", width, height);
  for (int y = 0; y < height; ++y) {
    const guchar* row = gdk_pixbuf_read_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture);
    std::fwrite(row, 1, size_t(width) * 3, stdout);
  }
  g_object_unref(picture);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Scaled(const char* path, int longest) {
  GError* error = nullptr;
  GdkPixbuf* picture = gdk_pixbuf_new_from_file_at_size(path, longest, longest, &error);
  if (picture == nullptr) Refused(path, error);
  return Dump(path, picture);
}

std::vector<guchar> ReadAll(const char* path) {
  gchar* bytes = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path, &bytes, &size, nullptr)) {
    std::fprintf(stderr, "pixbuf_probe: cannot read %s\n", path);
    std::exit(2);
  }
  std::vector<guchar> file(bytes, bytes + size);
  g_free(bytes);
  return file;
}

// How often each pixel was said to be updated, and whether any update came
// before the picture was prepared.
struct Coverage {
  GdkPixbuf* prepared = nullptr;
  std::vector<int> times;
  bool outOfOrder = false;
};

void OnPrepared(GdkPixbufLoader* loader, gpointer data) {
  auto* c = static_cast<Coverage*>(data);
  c->prepared = gdk_pixbuf_loader_get_pixbuf(loader);
  c->times.assign(size_t(gdk_pixbuf_get_width(c->prepared)) * gdk_pixbuf_get_height(c->prepared),
                  0);
}

void OnUpdated(GdkPixbufLoader*, int x, int y, int width, int height, gpointer data) {
  auto* c = static_cast<Coverage*>(data);
  if (c->prepared == nullptr) {
    c->outOfOrder = true;
    return;
  }
  const int w = gdk_pixbuf_get_width(c->prepared), h = gdk_pixbuf_get_height(c->prepared);
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > w || y + height > h) {
    c->outOfOrder = true;
    return;
  }
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col) ++c->times[size_t(row) * w + col];
  }
}

// Gives `file` to a new loader in pieces of 1 to 4096 bytes; the picture,
// or null with the error said.
GdkPixbuf* LoadInPieces(const std::vector<guchar>& file, std::mt19937& random, Coverage* coverage) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  if (coverage != nullptr) {
    g_signal_connect(loader, "area-prepared", G_CALLBACK(OnPrepared), coverage);
    g_signal_connect(loader, "area-updated", G_CALLBACK(OnUpdated), coverage);
  }
  GError* error = nullptr;
  bool written = true;
  for (size_t at = 0; at < file.size() && written;) {
    const size_t piece = std::min<size_t>(file.size() - at, 1 + random() % 4096);
    written = gdk_pixbuf_loader_write(loader, file.data() + at, piece, &error);
    at += piece;
  }
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
  GdkPixbuf* picture = nullptr;
  if (written && closed) {
    picture = gdk_pixbuf_loader_get_pixbuf(loader);
    if (picture != nullptr) g_object_ref(picture);
  }
  if (error != nullptr) g_error_free(error);
  g_object_unref(loader);
  return picture;
}

int Pieces(const char* path, unsigned seed) {
  std::mt19937 random(seed);
  GdkPixbuf* picture = LoadInPieces(ReadAll(path), random, nullptr);
  if (picture == nullptr) std::printf("%s: refused\n", path);
  return Dump(path, picture);
}

int Areas(const char* path, unsigned seed) {
  const std::vector<guchar> file = ReadAll(path);
  std::mt19937 random(seed);
  Coverage coverage;
  GdkPixbuf* picture = LoadInPieces(file, random, &coverage);
  if (picture == nullptr) {
    std::printf("%s: refused\n", path);
    return 1;
  }
  g_object_unref(picture);
  if (coverage.outOfOrder) {
    std::printf("%s: an update outside the picture, or before it was prepared\n", path);
    return 1;
  }
  for (size_t k = 0; k < coverage.times.size(); ++k) {
    if (coverage.times[k] != 1) {
      std::printf("%s: pixel %zu updated %d times\n", path, k, coverage.times[k]);
      return 1;
    }
  }
  return 0;
}

int Modified(const char* path, unsigned seed, int count) {
  const std::vector<guchar> original = ReadAll(path);
  std::mt19937 random(seed);
  int pictures = 0;
  for (int n = 0; n < count; ++n) {
    std::vector<guchar> file = original;
    // A few bytes anywhere, the header's fields included.
    const int changes = 1 + int(random() % 8);
    for (int k = 0; k < changes && !file.empty(); ++k)
      file[random() % file.size()] = guchar(random());
    if (random() % 4 == 0) file.resize(random() % (file.size() + 1));
    GdkPixbuf* picture = LoadInPieces(file, random, nullptr);
    if (picture != nullptr) {
      ++pictures;
      g_object_unref(picture);
    }
  }
  std::printf("%d of %d changed files were pictures, the others errors\n", pictures, count);
  return 0;
}

int Run(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (argc == 3 && verb == "dump") return Dump(argv[2], Load(argv[2]));
  if (argc == 3 && verb == "refused") {
    GdkPixbuf* picture = Load(argv[2]);
    if (picture == nullptr) return 0;
    g_object_unref(picture);
    return 1;
  }
  if (argc == 3 && verb == "type") {
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(argv[2], nullptr, nullptr);
    std::printf("%s\n", format != nullptr ? gdk_pixbuf_format_get_name(format) : "none");
    return 0;
  }
  if (argc == 3 && verb == "size") {
    int width = 0, height = 0;
    if (gdk_pixbuf_get_file_info(argv[2], &width, &height) == nullptr) return 1;
    std::printf("%d %d\n", width, height);
    return 0;
  }
  if (argc == 4 && verb == "scaled") return Scaled(argv[2], std::atoi(argv[3]));
  if (argc == 4 && verb == "pieces") return Pieces(argv[2], unsigned(std::atoi(argv[3])));
  if (argc == 4 && verb == "areas") return Areas(argv[2], unsigned(std::atoi(argv[3])));
  if (argc == 5 && verb == "modified") {
    return Modified(argv[2], unsigned(std::atoi(argv[3])), std::atoi(argv[4]));
  }
  std::fprintf(
      stderr,
      "usage: pixbuf_probe dump FILE | refused FILE | type FILE | size FILE |\n"
      "       scaled FILE N | pieces FILE SEED | areas FILE SEED | modified FILE SEED COUNT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
  if (std::getenv("PIXBUF_PROBE_PEAK") != nullptr) {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak %ld KB\n", usage.ru_maxrss);
  }
  return status;
}
