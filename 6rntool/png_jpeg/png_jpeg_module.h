// What 6rntool's PNG and JPEG module offers: the PNG and JPEG readers and
// the PNG writer, the only parts of the tool that need libpng, libjpeg and
// zlib. The tool loads the module the first time a run reads or writes a
// PNG or a JPEG, so that a run on TGA and 6RN files (scripts start one a
// file) maps none of those libraries. The module and the tool come from
// one build: the module's entry returns this table, whose layout number
// both must agree on. No exception crosses between them (the module has a
// C++ library of its own).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "6rntool/png_jpeg/decoded_rows.h"
#include "base/expected.h"

namespace sixrntool {

// png: zlib's level when none is asked for (the writer's own default).
inline constexpr int kDefaultPngLevel = 6;

// A picture to write as a PNG: `nextRow` fills the next row, top first, as
// red, green, blue.
struct PngRequest {
  std::FILE* file = nullptr;
  uint32_t width = 0, height = 0;
  int level = kDefaultPngLevel;
  std::function<korv::Status(uint8_t* rgb)> nextRow;
};

struct PngJpegModule {
  uint32_t layout;  // kPngJpegLayout of the build that made the module
  // The picture at a host path, its header read (an interlaced PNG or a
  // turned JPEG read whole); the library's refusal as the Error's text.
  korv::Expected<std::unique_ptr<DecodedRows>> (*openPng)(const std::string& hostPath);
  korv::Expected<std::unique_ptr<DecodedRows>> (*openJpeg)(const std::string& hostPath);
  // The picture's rows into the file; a failed row or write as the Error.
  korv::Status (*writePng)(const PngRequest& request);
};

// Changes whenever PngJpegModule, PngRequest or DecodedRows does.
inline constexpr uint32_t kPngJpegLayout = 1;
// The module's file, and its one exported function (extern "C", no
// arguments, returning a const PngJpegModule*).
inline constexpr char kPngJpegModuleFile[] = "6rntool-png-jpeg.so";
inline constexpr char kPngJpegModuleEntry[] = "korv_6rntool_png_jpeg";

}  // namespace sixrntool
