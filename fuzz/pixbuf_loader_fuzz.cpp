// Arbitrary bytes through the picture loader as GdkPixbuf hands a file
// over: begin_load, the file in pieces, stop_load. The first byte says what
// the host asks for in size_func (the picture's size, the size alone, a
// smaller one, a larger one) and how many of the bytes after it give the
// pieces' sizes, taken in turn; the rest is the file.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

enum class Ask { kFull, kSizeAlone, kSmaller, kLarger };

struct Host {
  Ask ask = Ask::kFull;
  GdkPixbuf* prepared = nullptr;
};

void Size(gint* width, gint* height, gpointer data) {
  switch (static_cast<Host*>(data)->ask) {
    case Ask::kFull:
      break;
    case Ask::kSizeAlone:
      *width = *height = 0;
      break;
    case Ask::kSmaller:
      *width = *width / 3 + 1, *height = *height / 2 + 1;
      break;
    case Ask::kLarger:
      *width += 5, *height += 1;
      break;
  }
}

void Prepared(GdkPixbuf* picture, GdkPixbufAnimation*, gpointer data) {
  static_cast<Host*>(data)->prepared = picture;
}

// Each update lies within the picture prepared before it.
void Updated(GdkPixbuf* picture, int x, int y, int width, int height, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (picture != host->prepared || x < 0 || y < 0 || width < 0 || height < 0 ||
      x + width > gdk_pixbuf_get_width(picture) || y + height > gdk_pixbuf_get_height(picture)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" void fill_vtable(GdkPixbufModule* module);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static GdkPixbufModule module = [] {
    GdkPixbufModule m{};
    fill_vtable(&m);
    return m;
  }();
  Host host;
  host.ask = Ask(data[0] & 3);
  const size_t sizeBytes = std::min<size_t>((data[0] >> 2) & 15, size - 1);
  const uint8_t* sizes = data + 1;
  const uint8_t* file = sizes + sizeBytes;
  const size_t fileSize = size - 1 - sizeBytes;
  GError* error = nullptr;
  gpointer context = module.begin_load(Size, Prepared, Updated, &host, &error);
  if (context == nullptr) {
    g_clear_error(&error);
    return 0;
  }
  bool taken = true;
  for (size_t at = 0, piece = 0; at < fileSize && taken; ++piece) {
    const size_t length = sizeBytes == 0
                              ? fileSize
                              : std::min<size_t>(fileSize - at, 1 + sizes[piece % sizeBytes] * 16u);
    taken = module.load_increment(context, file + at, guint(length), &error);
    at += length;
  }
  // As GdkPixbufLoader does: a failed piece's error is kept, stop_load's not asked.
  module.stop_load(context, taken ? &error : nullptr);
  g_clear_error(&error);
  return 0;
}
