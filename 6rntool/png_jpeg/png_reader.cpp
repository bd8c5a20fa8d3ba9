#include "6rntool/png_jpeg/png_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace sixrntool {
namespace {

// An interlaced picture is held whole; beyond this it is refused.
constexpr uint64_t kLargestInterlaced = 256u << 20;
// Bytes of picture (3 a pixel) one byte of PNG can give at most: zlib packs
// at most about 1032 bytes into one, and a 1-bit grey pixel widens 24-fold.
constexpr uint64_t kMostPictureAByte = 1032 * 24;

// Pictures the encoders could never take are refused from the header.
constexpr uint32_t kLargestSide = 0xFFFF;

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Nothing with a destructor lives in these frames: libpng leaves them by
// longjmp.
// A palette picture is read as one index a byte, which DecodeRow looks up
// itself: libpng would make an index beyond the palette black.
bool ReadHeader(png_structp png, png_infop info, std::FILE* file, bool& interlaced) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_read_info(png, info);
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
    interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    return true;
  }
  png_set_expand(png);  // grey below 8 bits to 8, transparency to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_bgr(png);
  interlaced = png_set_interlace_handling(png) > 1;
  png_read_update_info(png, info);
  return true;
}

bool ReadRow(png_structp png, uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadWhole(png_structp png, uint8_t** rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

}  // namespace

// libpng's words, but for a short read at the file's end, which it calls
// "Read Error".
std::string PngReader::Failure() const {
  if (libpngMessage_ == "Read Error" && file_ != nullptr && std::feof(file_)) {
    return "PNG: the file ends before its picture does";
  }
  return "PNG: " + libpngMessage_;
}

PngReader::~PngReader() {
  if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
  if (file_ != nullptr) std::fclose(file_);
}

korv::Status PngReader::Open(const std::string& hostPath) {
  file_ = std::fopen(hostPath.c_str(), "rb");
  if (file_ == nullptr) return korv::Error{"cannot be read: " + std::string(std::strerror(errno))};
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &libpngMessage_, OnPngError, OnPngWarning);
  info_ = png_ != nullptr ? png_create_info_struct(png_) : nullptr;
  if (info_ == nullptr) return korv::Error{"no memory for the PNG reader"};
  if (!ReadHeader(png_, info_, file_, interlaced_)) return korv::Error{Failure()};
  width_ = png_get_image_width(png_, info_);
  const uint32_t height = png_get_image_height(png_, info_);
  if (png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png_, info_, &entries, &count) == 0 || count <= 0) {
      return korv::Error{"PNG: a palette picture without a palette"};
    }
    palette_.assign(entries, entries + count);
    rowBytes_ = width_;
  } else {
    rowBytes_ = size_t(width_) * 3;
  }
  if (png_get_rowbytes(png_, info_) != rowBytes_) return korv::Error{"PNG: unexpected row layout"};
  if (interlaced_) {
    if (uint64_t(rowBytes_) * height > kLargestInterlaced) {
      return korv::Error{"interlaced PNG of more than 256 MB; save it without interlacing"};
    }
    // Its memory is taken before the data is read: not for a header
    // promising more than the file can hold.
    struct stat info;
    if (fstat(fileno(file_), &info) != 0 ||
        uint64_t(rowBytes_) * height > uint64_t(info.st_size) * kMostPictureAByte) {
      return korv::Error{"PNG: the file is too short for the picture its header promises"};
    }
    whole_.resize(rowBytes_ * height);
    std::vector<uint8_t*> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = whole_.data() + rowBytes_ * y;
    if (!ReadWhole(png_, rows.data())) return korv::Error{Failure()};
  }
  SetPictureSize(uint16_t(width_), uint16_t(height));
  return {};
}

bool PngReader::DecodeRow(uint32_t y, uint8_t* bgr) {
  // An index row is read into the end of the row's own memory and widened
  // from the front, which never overtakes it.
  uint8_t* row = palette_.empty() ? bgr : bgr + size_t(width_) * 2;
  if (interlaced_) {
    std::memcpy(row, whole_.data() + rowBytes_ * y, rowBytes_);
  } else if (!ReadRow(png_, row)) {
    error_ = Failure();
    return false;
  }
  if (palette_.empty()) return true;
  for (uint32_t x = 0; x < width_; ++x) {
    const uint8_t index = row[x];
    if (index >= palette_.size()) {
      error_ = "PNG: colour index " + std::to_string(index) + " is not in the palette of " +
               std::to_string(palette_.size()) + " colours";
      return false;
    }
    const png_color& c = palette_[index];
    bgr[3 * x] = c.blue;
    bgr[3 * x + 1] = c.green;
    bgr[3 * x + 2] = c.red;
  }
  return true;
}

}  // namespace sixrntool
