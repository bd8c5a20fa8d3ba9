// The GdkPixbuf loader for 6RN pictures, so that every GTK image viewer
// opens them and the file manager shows their thumbnails. The host program
// hands the file over in pieces; since an encoded picture's lines are found
// from the end of its data, the pieces are gathered in an unnamed temporary
// file and the picture is read from it, with 6rntool's reader and bounds,
// when the last piece has come. A damaged file is a GError, never a crash.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "codec/six_rn.h"
#include "common/six_rn_file.h"
#include "common/unnamed_file.h"

namespace {

// No 6RN is longer than its header and 65535 x 65535 plain pixels: a
// stream beyond that (an endless device) is refused while it comes.
constexpr uint64_t kLongestFile =
    korv::six_rn::kHeaderSize + uint64_t(korv::six_rn::kPlainPixelSize) * 65535 * 65535;

struct LoadContext {
  GdkPixbufModuleSizeFunc size = nullptr;
  GdkPixbufModulePreparedFunc prepared = nullptr;
  GdkPixbufModuleUpdatedFunc updated = nullptr;
  gpointer user = nullptr;
  std::FILE* spool = nullptr;
  uint64_t spooled = 0;
};

void Fail(GError** error, GdkPixbufError code, const std::string& text) {
  g_set_error(error, GDK_PIXBUF_ERROR, code, "6RN picture: %s", text.c_str());
}

// An unnamed file in the temporary folder, as a stdio stream.
std::FILE* OpenSpool() {
  const int fd = korv::OpenUnnamedFile(g_get_tmp_dir());
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "w+b");
  if (file == nullptr) close(fd);
  return file;
}

gpointer BeginLoad(GdkPixbufModuleSizeFunc size, GdkPixbufModulePreparedFunc prepared,
                   GdkPixbufModuleUpdatedFunc updated, gpointer user, GError** error) {
  std::FILE* spool = OpenSpool();
  if (spool == nullptr) {
    Fail(error, GDK_PIXBUF_ERROR_FAILED,
         std::string("no temporary file in ") + g_get_tmp_dir() + ": " + std::strerror(errno));
    return nullptr;
  }
  return new LoadContext{size, prepared, updated, user, spool, 0};
}

gboolean LoadIncrement(gpointer data, const guchar* bytes, guint count, GError** error) {
  auto* context = static_cast<LoadContext*>(data);
  context->spooled += count;
  if (context->spooled > kLongestFile) {
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "longer than any 6RN picture can be");
    return FALSE;
  }
  if (std::fwrite(bytes, 1, count, context->spool) != count) {
    Fail(error, GDK_PIXBUF_ERROR_FAILED,
         std::string("cannot keep the file in ") + g_get_tmp_dir() + ": " + std::strerror(errno));
    return FALSE;
  }
  return TRUE;
}

// Reads the gathered file into a new picture and hands it to the host.
gboolean ReadPicture(LoadContext& context, GError** error) {
  if (std::fflush(context.spool) != 0) {
    Fail(error, GDK_PIXBUF_ERROR_FAILED, std::strerror(errno));
    return FALSE;
  }
  korv::six_rn::SixRnFile file;
  std::string problem;
  std::FILE* spool = std::exchange(context.spool, nullptr);
  if (!file.Open(spool, problem) || !file.Index(problem)) {
    Fail(error, GDK_PIXBUF_ERROR_FAILED, problem);
    return FALSE;
  }
  const korv::six_rn::SixRnFacts& facts = file.facts();
  if (!facts.fault.empty()) {
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, facts.fault);
    return FALSE;
  }
  if (facts.width == 0 || facts.height == 0) {
    Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
         "an empty picture of " + std::to_string(facts.width) + " x " +
             std::to_string(facts.height) + " pixels");
    return FALSE;
  }
  int width = facts.width, height = facts.height;
  if (context.size != nullptr) {
    context.size(&width, &height, context.user);
    if (width == 0 || height == 0) return TRUE;  // the host wanted the size alone
  }
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, facts.width, facts.height);
  if (picture == nullptr) {
    Fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
         "no memory for " + std::to_string(facts.width) + " x " + std::to_string(facts.height) +
             " pixels");
    return FALSE;
  }
  if (context.prepared != nullptr) context.prepared(picture, nullptr, context.user);
  guchar* pixels = gdk_pixbuf_get_pixels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  gboolean whole = TRUE;
  for (int y = 0; y < facts.height && whole; ++y) {
    const std::string fault = file.ReadLine(pixels + size_t(y) * size_t(stride));
    if (!fault.empty()) {
      Fail(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, fault);
      whole = FALSE;
    }
  }
  if (whole && context.updated != nullptr) {
    context.updated(picture, 0, 0, facts.width, facts.height, context.user);
  }
  g_object_unref(picture);
  return whole;
}

gboolean StopLoad(gpointer data, GError** error) {
  auto* context = static_cast<LoadContext*>(data);
  const gboolean done = ReadPicture(*context, error);
  if (context->spool != nullptr) std::fclose(context->spool);
  delete context;
  return done;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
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
