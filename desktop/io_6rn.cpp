// The GdkPixbuf loader for 6RN pictures, so that every GTK image viewer
// opens them and the file manager shows their thumbnails, on the codec's
// reader. A whole file (`load`) is read where it is. A file handed over in
// pieces (`begin_load`, `load_increment`, `stop_load`) has no size known
// beforehand, and an encoded picture's lines are found from the end of its
// data: the size is given to the host as soon as the header has come, the
// pieces are then kept in an unnamed file in the temporary folder, and the
// picture is read from it when the last one has come, at the size the host
// asked for, rows handed over as they are made. A damaged file is a
// GError, never a crash; a picture larger than the pixel budget is refused
// before anything of its size is allocated, unless a smaller one is asked.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/errors.h"
#include "codec/file_kind.h"
#include "codec/shrunk_rows.h"
#include "codec/six_rn.h"
#include "codec/six_rn_reader.h"
#include "codec/source.h"
#include "common/unnamed_file.h"

namespace {

using korv::codec::ErrorCode;
using korv::codec::PictureSize;
using korv::codec::SixRnReader;
namespace six_rn = korv::six_rn;

// A picture made smaller costs its output and the file's records, whatever
// the header claims: any 6RN is read.
constexpr uint64_t kAnySixRn = uint64_t(65535) * 65535;

// No 6RN is longer than this: a stream beyond it (an endless device) is
// refused while it comes.
const uint64_t kLongestFile = korv::codec::LargestFile(kAnySixRn);

void Fail(GError** error, GdkPixbufError code, const std::string& text) {
  g_set_error(error, GDK_PIXBUF_ERROR, code, "6RN picture: %s", text.c_str());
}

void Fail(GError** error, const korv::Error& why) {
  GdkPixbufError code = GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
  if (why.code == int(ErrorCode::kTooLarge) || why.code == int(ErrorCode::kNoMemory)) {
    code = GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
  } else if (why.code == int(ErrorCode::kRead)) {
    code = GDK_PIXBUF_ERROR_FAILED;
  }
  Fail(error, code, why.text);
}

struct Host {
  GdkPixbufModuleSizeFunc size = nullptr;
  GdkPixbufModulePreparedFunc prepared = nullptr;
  GdkPixbufModuleUpdatedFunc updated = nullptr;
  gpointer user = nullptr;
};

// Reads the indexed picture into a new picture of `to` (its own size or a
// smaller one), handing each row to the host as it is made.
GdkPixbuf* Decode(SixRnReader& reader, PictureSize to, const Host& host, GError** error) {
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, int(to.width), int(to.height));
  if (picture == nullptr) {
    Fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
         "no memory for " + std::to_string(to.width) + " x " + std::to_string(to.height) +
             " pixels");
    return nullptr;
  }
  if (host.prepared != nullptr) host.prepared(picture, nullptr, host.user);
  guchar* pixels = gdk_pixbuf_get_pixels(picture);
  const size_t stride = size_t(gdk_pixbuf_get_rowstride(picture));
  std::unique_ptr<korv::codec::ShrunkRows> shrunk;
  if (to.width != reader.Width() || to.height != reader.Height()) {
    // Straight from the records, on every usable core: the cost follows the
    // file, not the pixels its header claims.
    shrunk = std::make_unique<korv::codec::ShrunkRows>(reader, to);
  }
  for (uint32_t y = 0; y < to.height; ++y) {
    guchar* row = pixels + y * stride;
    const korv::Status made = shrunk ? shrunk->NextRow(row) : reader.ReadRow(row);
    if (!made) {
      Fail(error, made.GetError());
      g_object_unref(picture);
      return nullptr;
    }
    if (host.updated != nullptr) host.updated(picture, 0, int(y), int(to.width), 1, host.user);
  }
  return picture;
}

// Whole files --------------------------------------------------------------

// The 6RN on `fd`, its lines indexed; null with `error` set when it cannot be.
std::unique_ptr<SixRnReader> OpenIndexed(int fd, const korv::codec::Options& options,
                                         GError** error) {
  auto source = korv::codec::DescriptorSource(fd, kLongestFile);
  if (!source) {
    Fail(error, source.GetError());
    return nullptr;
  }
  auto reader = SixRnReader::Open(std::move(*source), options);
  if (!reader) {
    Fail(error, reader.GetError());
    return nullptr;
  }
  if (korv::Status indexed = (*reader)->Index(); !indexed) {
    Fail(error, indexed.GetError());
    return nullptr;
  }
  return std::move(*reader);
}

GdkPixbuf* Load(std::FILE* file, GError** error) {
  std::unique_ptr<SixRnReader> reader = OpenIndexed(fileno(file), {}, error);
  if (reader == nullptr) return nullptr;
  if (reader->Width() == 0 || reader->Height() == 0) {
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "a picture of no pixels");
    return nullptr;
  }
  return Decode(*reader, {reader->Width(), reader->Height()}, Host{}, error);
}

// Pieces -----------------------------------------------------------------

struct LoadContext {
  Host host;
  std::vector<uint8_t> header;  // until the whole header has come
  bool sized = false;
  PictureSize size;  // the picture's, then (once sized) the one made
  int kept = -1;     // the unnamed file the pieces are kept in
  uint64_t received = 0;
  GError* failure = nullptr;  // the piece's refusal, said again when the host stops

  ~LoadContext() {
    if (kept >= 0) close(kept);
    if (failure != nullptr) g_error_free(failure);
  }
};

gpointer BeginLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                   GdkPixbufModuleUpdatedFunc updated, gpointer user, GError** /*error*/) {
  auto* context = new LoadContext;
  context->host = Host{size, prepared, updated, user};
  return context;
}

bool Keep(LoadContext& context, const guchar* bytes, size_t count, GError** error) {
  while (count > 0) {
    const ssize_t n = write(context.kept, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(error, GDK_PIXBUF_ERROR_FAILED,
           std::string("cannot keep the file in ") + g_get_tmp_dir() + ": " + std::strerror(errno));
      return false;
    }
    bytes += n;
    count -= size_t(n);
  }
  return true;
}

// The header has come: the host learns the size and says what it wants;
// a picture is refused here when it cannot be made.
bool TakeHeader(LoadContext& context, GError** error) {
  const uint8_t* header = context.header.data();
  if (const std::string foreign = korv::codec::NotSixRnText(header, six_rn::kHeaderSize);
      !foreign.empty()) {
    Fail(error, GDK_PIXBUF_ERROR_UNKNOWN_TYPE, foreign);
    return false;
  }
  const uint8_t layout = six_rn::HeaderLayout(header);
  if (layout != six_rn::kPlain && layout != six_rn::kEncoded) {
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "unknown layout " + std::to_string(layout));
    return false;
  }
  const PictureSize full{six_rn::HeaderWidth(header), six_rn::HeaderHeight(header)};
  if (full.width == 0 || full.height == 0) {
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "a picture of no pixels");
    return false;
  }
  int width = int(full.width), height = int(full.height);
  if (context.host.size != nullptr) context.host.size(&width, &height, context.host.user);
  if (width <= 0 || height <= 0) {
    // The host wanted the size alone (gdk_pixbuf_get_file_info): it has it.
    Fail(error, GDK_PIXBUF_ERROR_FAILED, "only the size was asked for");
    return false;
  }
  const bool smaller = uint32_t(width) <= full.width && uint32_t(height) <= full.height &&
                       (uint32_t(width) < full.width || uint32_t(height) < full.height);
  // Not smaller: the picture at its own size (a host that wants it larger
  // scales it up itself), within the budget.
  context.size = smaller ? PictureSize{uint32_t(width), uint32_t(height)} : full;
  if (!smaller) {
    if (korv::Status fits = korv::codec::CheckBudget(full.width, full.height, {}); !fits) {
      Fail(error, fits.GetError());
      return false;
    }
  }
  context.kept = korv::OpenUnnamedFile(g_get_tmp_dir());
  if (context.kept < 0) {
    Fail(error, GDK_PIXBUF_ERROR_FAILED,
         std::string("no unnamed file in ") + g_get_tmp_dir() + ": " + std::strerror(errno));
    return false;
  }
  context.sized = true;
  return Keep(context, header, context.header.size(), error);
}

bool TakePiece(LoadContext& context, const guchar* bytes, size_t count, GError** error) {
  context.received += count;
  if (context.received > kLongestFile) {
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "longer than any 6RN picture can be");
    return false;
  }
  if (!context.sized) {
    const size_t taken = std::min<size_t>(count, six_rn::kHeaderSize - context.header.size());
    context.header.insert(context.header.end(), bytes, bytes + taken);
    bytes += taken;
    count -= taken;
    if (context.header.size() < six_rn::kHeaderSize) return true;
    if (!TakeHeader(context, error)) return false;
  }
  return Keep(context, bytes, count, error);
}

gboolean LoadIncrement(gpointer data, const guchar* bytes, guint count, GError** error) {
  auto& context = *static_cast<LoadContext*>(data);
  if (context.failure != nullptr) {
    g_propagate_error(error, g_error_copy(context.failure));
    return FALSE;
  }
  GError* failure = nullptr;
  if (TakePiece(context, bytes, count, &failure)) return TRUE;
  context.failure = g_error_copy(failure);
  g_propagate_error(error, failure);
  return FALSE;
}

gboolean StopLoad(gpointer data, GError** error) {
  std::unique_ptr<LoadContext> context(static_cast<LoadContext*>(data));
  if (context->failure != nullptr) {
    g_propagate_error(error, g_error_copy(context->failure));
    return FALSE;
  }
  if (!context->sized) {
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
         "the file has " + std::to_string(context->received) + " bytes, fewer than its " +
             std::to_string(six_rn::kHeaderSize) + "-byte header");
    return FALSE;
  }
  std::unique_ptr<SixRnReader> reader =
      OpenIndexed(context->kept, {.pixelBudget = kAnySixRn}, error);
  if (reader == nullptr) return FALSE;
  GdkPixbuf* picture = Decode(*reader, context->size, context->host, error);
  if (picture == nullptr) return FALSE;
  g_object_unref(picture);  // the host holds its own reference
  return TRUE;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
  module->load = Load;
  module->begin_load = BeginLoad;
  module->stop_load = StopLoad;
  module->load_increment = LoadIncrement;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
  // The fixed bytes 80h E8h at 0 and 02h at 4 (the two bytes between are
  // not looked at).
  static GdkPixbufModulePattern signature[] = {
      {const_cast<char*>("\x80\xe8xx\x02"), const_cast<char*>("  xx "), 100},
      {nullptr, nullptr, 0}};
  static const char* mimeTypes[] = {"image/x-6rn", nullptr};
  static const char* extensions[] = {"6rn", nullptr};
  info->name = const_cast<char*>("6rn");
  info->signature = signature;
  info->description = const_cast<char*>("6RN true-colour picture");
  info->mime_types = const_cast<char**>(mimeTypes);
  info->extensions = const_cast<char**>(extensions);
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = const_cast<char*>("Other");
}

}  // extern "C"
