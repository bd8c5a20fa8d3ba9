// PNG files of screen pictures: 8-bit red, green, blue, with text entries
// that record the state of the screen beside the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "png/png_writer.h"

namespace pc::gx {

// Writes width x height pixels of 3 bytes (r, g, b). When the file cannot
// be written, an Error "cannot write PATH (the system's reason)" with the
// errno as its code.
korv::Status WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width,
                      int height, const korv::PngText& text);

}  // namespace pc::gx
