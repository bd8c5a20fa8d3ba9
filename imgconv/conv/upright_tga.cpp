/*
 * Reads a TGA row by row through a handle kept open between calls, turning each row into 24-bit
 * pixels; DecodeRow relies on the handle, header and row buffer that a successful Open sets up.
 */
#include "imgconv/conv/upright_tga.h"

#include <cstring>

#include "imgconv/conv/conversion_failure.h"

namespace imgconv {

UprightTga::~UprightTga() {
  if (open_) pc::dos::Close(handle_);
}

korv::Status UprightTga::Open(std::string_view dosPath, const korv::tga::Header& header) {
  if (int e = pc::dos::Open(dosPath, pc::dos::Access::kRead, handle_); e != 0) {
    return DosFailure(e);
  }
  open_ = true;
  header_ = header;
  // DecodeRow also takes this size as the distance between stored rows: 100 pixels at 32 bits make
  // 400 bytes.
  stored_.resize(size_t(header.width) * header.PixelBytes());
  SetPictureSize(header.width, header.height);
  return {};
}

bool UprightTga::DecodeRow(uint32_t y, uint8_t* bgr) {
  // The file is within the converters' 2 GB, so its positions fit 32 bits.
  const uint64_t at = header_.PixelDataStart() + uint64_t(header_.StoredRow(y)) * stored_.size();
  const uint32_t length = uint32_t(stored_.size());
  uint32_t position = 0, got = 0;
  if (pc::dos::Seek(handle_, int32_t(at), pc::dos::SeekFrom::kStart, position) != 0 ||
      pc::dos::Read(handle_, stored_.data(), length, got) != 0 || got != length) {
    error_ = "cannot be read: the file changed while it was read";
    return false;
  }
  const uint32_t pixelBytes = header_.PixelBytes();
  for (uint32_t x = 0; x < header_.width; ++x) {
    // Three bytes are copied whatever the pixel size, so a 32-bit pixel loses its fourth.
    std::memcpy(bgr + 3 * x, &stored_[pixelBytes * header_.StoredColumn(x)], 3);
  }
  return true;
}

}  // namespace imgconv
