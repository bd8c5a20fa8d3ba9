// Loads pictures through GdkPixbuf, as an image viewer would, with whatever
// loaders GDK_PIXBUF_MODULE_FILE lists.
//   pixbuf_probe dump F       writes F's size and RGB pixels to standard output
//   pixbuf_probe refused F    exit 0 when F is refused with an error
//   pixbuf_probe type F       prints the format name GdkPixbuf takes F for
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstring>

namespace {

GdkPixbuf* Load(const char* path) {
  GError* error = nullptr;
  GdkPixbuf* picture = gdk_pixbuf_new_from_file(path, &error);
  if (picture == nullptr) {
    std::printf("%s: %s\n", path, error != nullptr ? error->message : "no error given");
    if (error != nullptr) g_error_free(error);
  }
  return picture;
}

// "W H" on a line, then the rows as RGB bytes.
int Dump(const char* path) {
  GdkPixbuf* picture = Load(path);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "refused") == 0) {
    GdkPixbuf* picture = Load(argv[2]);
    if (picture == nullptr) return 0;
    g_object_unref(picture);
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "type") == 0) {
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(argv[2], nullptr, nullptr);
    std::printf("%s\n", format != nullptr ? gdk_pixbuf_format_get_name(format) : "none");
    return 0;
  }
  std::fprintf(stderr, "usage: pixbuf_probe dump FILE | refused FILE | type FILE\n");
  return 2;
}
