// PNG and JPEG files in 6rntool, through the PNG and JPEG module
// (png_jpeg/png_jpeg_module.h), which is loaded the first time a run needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "6rntool/png_jpeg/png_jpeg_module.h"
#include "base/expected.h"
#include "imgconv/conv/picture_stream.h"

namespace sixrntool {

// True when the bytes begin with the PNG signature.
bool LooksLikePng(const uint8_t* bytes, size_t count);
// True when the bytes begin with a JPEG's start-of-image marker.
bool LooksLikeJpeg(const uint8_t* bytes, size_t count);

// The module, loaded at the first call from beside the program (the build
// tree) or from the suite's library folder (installed); why it cannot be
// as the Error. It stays loaded until the program ends.
korv::Expected<const PngJpegModule*> LoadPngJpeg();
// A program that links the module's code in hands its table here, and
// LoadPngJpeg returns that instead of loading anything.
void UseLinkedPngJpeg(const PngJpegModule& module);

// The rows of a PNG or JPEG, offered to the encoders as a TGA; a large
// picture's decoded on a thread of their own (read_ahead.h).
class LoadedPicture : public imgconv::PictureStream {
 public:
  explicit LoadedPicture(std::unique_ptr<DecodedRows> rows);

 protected:
  bool DecodeRow(uint32_t y, uint8_t* bgr) override;

 private:
  std::unique_ptr<DecodedRows> rows_;
};

// The PNG (`png` true) or JPEG at a host path, its header read.
korv::Expected<std::unique_ptr<LoadedPicture>> OpenPngOrJpeg(bool png, const std::string& hostPath);

}  // namespace sixrntool
