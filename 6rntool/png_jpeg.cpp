/*
 * Finds the shared library that does the PNG and JPEG work, checks that it fits this program, and
 * wraps the readers it hands out as picture streams. OpenPngOrJpeg gets the function table from
 * LoadPngJpeg, opens the file through it and moves the resulting rows into a LoadedPicture. A
 * table given to UseLinkedPngJpeg takes precedence over loading. Failures come back as Error text.
 */
#include "6rntool/png_jpeg.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "6rntool/read_ahead.h"

namespace sixrntool {
namespace {

const PngJpegModule* linkedModule = nullptr;

// Beside the program in the build tree; once installed, in the suite's
// folder of the library directory (KORV_PNG_JPEG_FROM_BIN, relative to the
// programs' folder).
std::string ModulePath() {
  std::vector<char> self(PATH_MAX + 1, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), PATH_MAX);
  if (n <= 0) return "";
  const std::string path(self.data(), size_t(n));
  // Keeps the trailing slash, so /usr/bin/6rntool gives /usr/bin/ and a file name can be appended
  // directly.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const std::string beside = folder + kPngJpegModuleFile;
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return folder + KORV_PNG_JPEG_FROM_BIN "/" + kPngJpegModuleFile;
}

korv::Expected<const PngJpegModule*> Load() {
  const std::string path = ModulePath();
  if (path.empty())
    return korv::Error{"the PNG and JPEG module cannot be found: /proc is not mounted"};
  auto failed = [&](const std::string& why) {
    return korv::Error{"the PNG and JPEG module " + path + " cannot be loaded: " + why};
  };
  // RTLD_NOW makes an unresolved function fail here, with a message, instead of at a later call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // The loader's text starts with the path, already said.
    const char* said = dlerror();
    std::string why = said != nullptr ? said : "unknown error";
    if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
    return failed(why);
  }
  using Entry = const PngJpegModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, kPngJpegModuleEntry));
  const PngJpegModule* table = entry != nullptr ? entry() : nullptr;
  // The layout is checked before any function pointer is used, since a table of another layout may
  // hold them elsewhere. On success the handle is never closed: the table and the readers' code
  // live inside the module.
  if (table == nullptr || table->layout != kPngJpegLayout) {
    dlclose(module);
    return failed("it belongs to another build of 6rntool");
  }
  return table;
}

}  // namespace

bool LooksLikePng(const uint8_t* bytes, size_t count) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The count is tested first, so a shorter buffer is never read past its end.
  return count >= sizeof kSignature && std::equal(kSignature, kSignature + 8, bytes);
}

bool LooksLikeJpeg(const uint8_t* bytes, size_t count) {
  return count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

korv::Expected<const PngJpegModule*> LoadPngJpeg() {
  if (linkedModule != nullptr) return linkedModule;
  // Loaded once: a module that failed is not tried again.
  static const korv::Expected<const PngJpegModule*> loaded = Load();
  return loaded;
}

void UseLinkedPngJpeg(const PngJpegModule& module) {
  linkedModule = &module;
}

LoadedPicture::LoadedPicture(std::unique_ptr<DecodedRows> rows) : rows_(std::move(rows)) {
  SetPictureSize(rows_->width(), rows_->height());
  // Size and worth are both taken from the reader before it is moved into the ReadAhead, which
  // then stands in its place.
  if (WorthReadingAhead(*rows_)) rows_ = std::make_unique<ReadAhead>(std::move(rows_));
}

bool LoadedPicture::DecodeRow(uint32_t y, uint8_t* bgr) {
  if (rows_->DecodeRow(y, bgr)) return true;
  // Callers see only this object, so the reason is copied up from the wrapped rows.
  error_ = rows_->error();
  return false;
}

korv::Expected<std::unique_ptr<LoadedPicture>> OpenPngOrJpeg(bool png,
                                                             const std::string& hostPath) {
  korv::Expected<const PngJpegModule*> module = LoadPngJpeg();
  if (!module) return module.GetError();
  korv::Expected<std::unique_ptr<DecodedRows>> rows =
      png ? (*module)->openPng(hostPath) : (*module)->openJpeg(hostPath);
  if (!rows) return rows.GetError();
  return std::make_unique<LoadedPicture>(std::move(*rows));
}

}  // namespace sixrntool
