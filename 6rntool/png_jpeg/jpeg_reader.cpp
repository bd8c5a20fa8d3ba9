#include "6rntool/png_jpeg/jpeg_reader.h"

// clang-format off: jpeglib.h needs the standard types declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>

#include "base/byte_order.h"

namespace sixrntool {

namespace {

// A turned picture is held whole; beyond this it is refused.
constexpr uint64_t kLargestTurned = 256u << 20;
// libjpeg's own memory (a progressive file's coefficients) is held to this.
constexpr long kDecoderMemory = 512L << 20;
// A progressive picture comes in a dozen scans or so; each one more is a
// pass over all the coefficients, so a file of thousands would keep the
// decoder busy for minutes.
constexpr int kMostScans = 1000;

}  // namespace

struct JpegReader::Decoder {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf failed;
  std::string message;
  bool created = false;
  bool cmyk = false;
};

namespace {

JpegReader::Decoder& DecoderOf(j_common_ptr common) {
  return *static_cast<JpegReader::Decoder*>(common->client_data);
}

[[noreturn]] void OnJpegError(j_common_ptr common) {
  char text[JMSG_LENGTH_MAX];
  common->err->format_message(common, text);
  DecoderOf(common).message = text;
  std::longjmp(DecoderOf(common).failed, 1);
}

// libjpeg warns of damaged data (a file or a scan that ends early, stray
// bytes, lost restart markers, bad codes) and goes on with grey or guessed
// pixels: such a warning is an error here, never a picture partly made up.
// Two warnings are about a marker's fields only, the pixels whole: a newer
// JFIF revision and an Adobe transform code it does not know.
void OnJpegMessage(j_common_ptr common, int level) {
  const int code = common->err->msg_code;
  if (level < 0 && code != JWRN_JFIF_MAJOR && code != JWRN_ADOBE_XFORM) OnJpegError(common);
}

void OnJpegProgress(j_common_ptr common) {
  if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number <= kMostScans) return;
  DecoderOf(common).message = "more than " + std::to_string(kMostScans) +
                              " scans (a progressive picture needs a few dozen at most)";
  std::longjmp(DecoderOf(common).failed, 1);
}

}  // namespace

int ExifOrientation(const uint8_t* segment, size_t length) {
  // "Exif\0\0", then a TIFF header (II or MM, 42, the first IFD's offset)
  // and the first IFD: a count, then 12-byte entries of tag, type, count,
  // value.
  if (length < 14 || std::memcmp(segment, "Exif\0\0", 6) != 0) return 1;
  const uint8_t* tiff = segment + 6;
  const size_t size = length - 6;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  auto word = [&](size_t at) -> uint32_t {
    return little ? korv::ReadLe16(tiff + at) : uint32_t(tiff[at] << 8 | tiff[at + 1]);
  };
  auto longWord = [&](size_t at) -> uint64_t {
    return little ? uint64_t(word(at)) | uint64_t(word(at + 2)) << 16
                  : uint64_t(word(at)) << 16 | word(at + 2);
  };
  if (word(2) != 42) return 1;
  const uint64_t ifd = longWord(4);
  if (ifd + 2 > size) return 1;
  const uint32_t entries = word(size_t(ifd));
  for (uint32_t i = 0; i < entries; ++i) {
    const uint64_t at = ifd + 2 + uint64_t(i) * 12;
    if (at + 12 > size) return 1;
    if (word(size_t(at)) == 0x0112 && word(size_t(at) + 2) == 3) {  // Orientation, SHORT
      const uint32_t value = word(size_t(at) + 8);
      return value >= 1 && value <= 8 ? int(value) : 1;
    }
  }
  return 1;
}

JpegReader::JpegReader() : decoder_(std::make_unique<Decoder>()) {}

JpegReader::~JpegReader() {
  if (decoder_->created) jpeg_destroy_decompress(&decoder_->info);
  if (file_ != nullptr) std::fclose(file_);
}

namespace {

// Nothing with a destructor lives in these frames: libjpeg leaves them by
// longjmp.
bool StartDecoder(JpegReader::Decoder& d, std::FILE* file, int& orientation) {
  if (setjmp(d.failed)) return false;
  d.info.err = jpeg_std_error(&d.errors);
  d.errors.error_exit = OnJpegError;
  d.errors.emit_message = OnJpegMessage;
  d.info.client_data = &d;
  jpeg_create_decompress(&d.info);
  d.created = true;
  d.progress.progress_monitor = OnJpegProgress;
  d.info.progress = &d.progress;
  d.info.mem->max_memory_to_use = kDecoderMemory;
  jpeg_stdio_src(&d.info, file);
  jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&d.info, TRUE);
  for (jpeg_saved_marker_ptr m = d.info.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) {
      orientation = ExifOrientation(m->data, m->data_length);
      if (orientation != 1) break;
    }
  }
  d.cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  d.info.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&d.info);
  return true;
}

bool ReadScanline(JpegReader::Decoder& d, uint8_t* row) {
  if (setjmp(d.failed)) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_read_scanlines(&d.info, rows, 1) == 1;
}

// The file after the last row, up to its end marker: what is damaged
// there (another frame, a scan cut short) fails the picture too.
bool FinishDecoder(JpegReader::Decoder& d) {
  if (setjmp(d.failed)) return false;
  jpeg_finish_decompress(&d.info);
  return true;
}

}  // namespace

korv::Status JpegReader::Open(const std::string& hostPath) {
  file_ = std::fopen(hostPath.c_str(), "rb");
  if (file_ == nullptr) return korv::Error{"cannot be read: " + std::string(std::strerror(errno))};
  Decoder& d = *decoder_;
  if (!StartDecoder(d, file_, orientation_)) return korv::Error{d.message};
  storedWidth_ = d.info.output_width;
  storedHeight_ = d.info.output_height;
  if (d.cmyk) stored_.resize(size_t(storedWidth_) * 4);
  const bool turned = orientation_ >= 5;  // the stored columns become rows
  const uint32_t width = turned ? storedHeight_ : storedWidth_;
  const uint32_t height = turned ? storedWidth_ : storedHeight_;
  if (orientation_ >= 3) {
    // The first row shown is the file's last row or its first column.
    if (uint64_t(storedWidth_) * storedHeight_ * 3 > kLargestTurned) {
      return korv::Error{"a turned JPEG (EXIF orientation " + std::to_string(orientation_) +
                         ") of more than 256 MB; turn it upright first"};
    }
    whole_.resize(size_t(storedWidth_) * storedHeight_ * 3);
    for (uint32_t y = 0; y < storedHeight_; ++y) {
      if (!ReadStoredRow(whole_.data() + size_t(y) * storedWidth_ * 3)) return korv::Error{error_};
    }
  }
  SetPictureSize(uint16_t(width), uint16_t(height));
  return {};
}

bool JpegReader::ReadStoredRow(uint8_t* bgr) {
  Decoder& d = *decoder_;
  // Blue, green, red straight from the decoder; CMYK through the row of inks.
  if (!ReadScanline(d, d.cmyk ? stored_.data() : bgr) ||
      (d.info.output_scanline == d.info.output_height && !FinishDecoder(d))) {
    error_ = d.message.empty() ? std::string("the JPEG data ends early") : d.message;
    return false;
  }
  if (!d.cmyk) return true;
  // CMYK is stored inverted (each value the paper left), by the tools that
  // mark it so with an Adobe segment and by those that do not alike.
  for (uint32_t x = 0; x < storedWidth_; ++x) {
    const uint8_t* inks = &stored_[size_t(x) * 4];
    const uint32_t c = inks[0], m = inks[1], y = inks[2], k = inks[3];
    bgr[3 * x] = uint8_t((y * k + 127) / 255);
    bgr[3 * x + 1] = uint8_t((m * k + 127) / 255);
    bgr[3 * x + 2] = uint8_t((c * k + 127) / 255);
  }
  return true;
}

bool JpegReader::DecodeRow(uint32_t y, uint8_t* bgr) {
  if (orientation_ <= 2) {
    if (!ReadStoredRow(bgr)) return false;
    if (orientation_ == 2) {  // mirrored left to right
      for (uint32_t l = 0, r = storedWidth_ - 1; l < r; ++l, --r) {
        std::swap_ranges(bgr + 3 * l, bgr + 3 * l + 3, bgr + 3 * r);
      }
    }
    return true;
  }
  // Shown pixel (x, y) comes from stored pixel (sx, sy).
  const bool turned = orientation_ >= 5;
  const uint32_t width = turned ? storedHeight_ : storedWidth_;
  for (uint32_t x = 0; x < width; ++x) {
    uint32_t sx = 0, sy = 0;
    switch (orientation_) {
      case 3: sx = storedWidth_ - 1 - x, sy = storedHeight_ - 1 - y; break;  // turned half round
      case 4: sx = x, sy = storedHeight_ - 1 - y; break;                     // mirrored top to bottom
      case 5: sx = y, sy = x; break;                                         // mirrored on the diagonal
      case 6: sx = y, sy = storedHeight_ - 1 - x; break;                     // stored a quarter left
      case 7: sx = storedWidth_ - 1 - y, sy = storedHeight_ - 1 - x; break;  // the other diagonal
      default: sx = storedWidth_ - 1 - y, sy = x; break;                     // 8: stored a quarter right
    }
    std::memcpy(bgr + 3 * x, &whole_[(size_t(sy) * storedWidth_ + sx) * 3], 3);
  }
  return true;
}

}  // namespace sixrntool
