// What the converter fuzz targets share: a user who never presses a key and
// sees nothing, and a work folder of the process's own with 64 KB of
// extended memory, so lines straddle the store's window refills.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/expected.h"
#include "fuzz/scratch_folder.h"
#include "imgconv/conv/conversion_failure.h"
#include "imgconv/conv/conversion_ui.h"
#include "pc/dos/dos.h"

namespace conversion_fuzz {

class QuietUi : public imgconv::ConversionUi {
 public:
  void ShowStatus(int16_t, std::string_view, bool) override {}
  void ShowBox(Box, std::string_view, std::string_view, std::string_view) override {}
  bool PollKey(uint8_t&) override { return false; }
  void DeleteStoppedOutput(std::string_view path) override { pc::dos::Delete(path); }
};

// Made once per process.
inline const std::string& WorkFolder(const char* prefix) {
  static const std::string dir = [prefix] {
    setenv("PC_XMS_KB", "64", 1);
    std::string d = ScratchFolder() + "/" + prefix + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d;
  }();
  return dir;
}

// A conversion may refuse its input, or fail to read or write a file; a
// store failure means a converter reached outside the store's block.
inline void CheckConverted(const korv::Status& converted) {
  if (!converted && imgconv::IsStoreFailure(converted.GetError())) __builtin_trap();
}

inline void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = fopen(path.c_str(), "wb")) {
    fwrite(data, 1, size, f);
    fclose(f);
  }
}

}  // namespace conversion_fuzz
