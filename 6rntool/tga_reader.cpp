/*
 * Opens a TGA file and delivers its rows as blue, green, red bytes, reading each from the file on
 * request. Open vets the header, loads the colour map and, for run-length data, lets Index walk
 * all rows once to save where each starts. DecodeRow then turns a picture row into a stored row,
 * fetches it by a plain read or through Unpack, and passes it to ToBgr. These steps share the file
 * position and the one-row buffer raw_, so Open must succeed first and rows are decoded one at a
 * time.
 */
#include "6rntool/tga_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/byte_order.h"
#include "imgconv/conv/tga.h"

namespace sixrntool {
namespace {

std::string Number(uint64_t n) {
  return std::to_string(n);
}

// A 15- or 16-bit pixel (x rrrrr ggggg bbbbb, low byte first) as blue,
// green, red, each 5 bits widened to 8.
void Widen16(const uint8_t* raw, uint8_t* bgr) {
  const uint16_t word = korv::ReadLe16(raw);
  // Repeating the top three bits at the bottom stretches 0..31 over the full 0..255: 31 gives 248
  // | 7 = 255, 16 gives 128 | 4 = 132.
  auto widen = [](uint32_t five) { return uint8_t((five << 3) | (five >> 2)); };
  bgr[0] = widen(word & 31);
  bgr[1] = widen((word >> 5) & 31);
  bgr[2] = widen((word >> 10) & 31);
}

}  // namespace

bool ConverterReadsTga(const uint8_t (&bytes)[korv::tga::kHeaderSize]) {
  return imgconv::tga::IsConvertible(korv::tga::DecodeHeader(bytes));
}

TgaReader::~TgaReader() {
  if (file_ != nullptr) std::fclose(file_);
}

// Meant for one call a reader. On failure the file stays open until the destructor closes it.
bool TgaReader::Open(const std::string& hostPath, std::string& error) {
  file_ = std::fopen(hostPath.c_str(), "rb");
  struct stat info;
  if (file_ == nullptr || fstat(fileno(file_), &info) != 0) {
    error = "cannot be read: " + std::string(std::strerror(errno));
    return false;
  }
  fileSize_ = uint64_t(info.st_size);
  uint8_t bytes[korv::tga::kHeaderSize];
  if (std::fread(bytes, 1, sizeof bytes, file_) != sizeof bytes) {
    error = "neither a TGA nor a PNG file (shorter than a TGA header)";
    return false;
  }
  const korv::tga::Header h = korv::tga::DecodeHeader(bytes);
  const uint8_t mapType = h.colourMapType, type = h.imageType;
  const uint32_t mapLength = h.colourMapLength, mapDepth = h.colourMapEntryBits;
  width_ = h.width;
  height_ = h.height;
  depth_ = h.pixelDepth;
  header_ = h;
  kind_ = h.Kind();
  runLength_ = h.RunLength();
  // Clearing the run-length bit folds types 9, 10, 11 onto 1, 2, 3, so one range test covers both
  // forms.
  if ((type & ~korv::tga::kRunLength) < korv::tga::kColourMapped ||
      (type & ~korv::tga::kRunLength) > korv::tga::kGrey || mapType > 1) {
    error = "TGA image type " + Number(type) + " is not read (types 1, 2, 3, 9, 10, 11 are)";
    return false;
  }
  const bool depthKnown = kind_ == korv::tga::kColourMapped ? depth_ == 8 || depth_ == 16
                          : kind_ == korv::tga::kTrueColour
                              ? depth_ == 15 || depth_ == 16 || depth_ == 24 || depth_ == 32
                              : depth_ == 8 || depth_ == 16;  // grey, maybe with alpha
  if (!depthKnown) {
    error = "TGA of image type " + Number(type) + " with " + Number(depth_) +
            " bits a pixel is not read";
    return false;
  }
  pixelBytes_ = h.PixelBytes();
  const uint32_t mapEntryBytes = h.ColourMapEntryBytes();
  // Checked for true-colour and grey files too: their map goes unused, but it lies before the
  // pixels and its size moves their start.
  if (mapType == 1 && mapLength > 0 && mapDepth != 15 && mapDepth != 16 && mapDepth != 24 &&
      mapDepth != 32) {
    error = "TGA colour map of " + Number(mapDepth) + " bits an entry is not read";
    return false;
  }
  if (kind_ == korv::tga::kColourMapped && (mapType != 1 || mapLength == 0)) {
    error = "colour-mapped TGA without a colour map";
    return false;
  }
  dataStart_ = h.PixelDataStart();
  // As the colour map lies before the pixels, this also bounds the map read below by the file's
  // size.
  if (dataStart_ > fileSize_) {
    error = "File shorter than its header says";
    return false;
  }
  if (kind_ == korv::tga::kColourMapped) {
    mapFirst_ = h.colourMapFirst;
    std::vector<uint8_t> entries(size_t(mapLength) * mapEntryBytes);
    if (fseeko(file_, off_t(h.ColourMapStart()), SEEK_SET) != 0 ||
        std::fread(entries.data(), 1, entries.size(), file_) != entries.size()) {
      error = "cannot be read: the colour map";
      return false;
    }
    map_.resize(size_t(mapLength) * 3);
    for (uint32_t i = 0; i < mapLength; ++i) {
      const uint8_t* e = &entries[size_t(i) * mapEntryBytes];
      if (mapEntryBytes == 2) {
        Widen16(e, &map_[3 * i]);
      } else {
        // Entries of 24 and 32 bits are already blue, green, red; a fourth byte is dropped.
        std::memcpy(&map_[3 * i], e, 3);
      }
    }
  }
  // Sized before Index runs, which unpacks every row into it.
  raw_.resize(size_t(width_) * pixelBytes_);
  if (runLength_) {
    if (!Index(error)) return false;
  } else if (h.UncompressedEnd() > fileSize_) {
    error = "File shorter than its header says";
    return false;
  }
  SetPictureSize(width_, height_);
  return true;
}

bool TgaReader::Unpack(RowStart& s, uint8_t* raw, uint32_t count) {
  // Rows in file order follow each other without a seek.
  if (uint64_t(ftello(file_)) != s.offset && fseeko(file_, off_t(s.offset), SEEK_SET) != 0) {
    return false;
  }
  while (count > 0) {
    if (s.left == 0) {
      const int packet = std::fgetc(file_);
      if (packet == EOF) return false;
      s.repeat = (packet & 0x80) != 0;
      // The low seven bits hold the count less one, so a packet has 1 to 128 pixels and the count
      // fits a byte.
      s.left = uint8_t((packet & 0x7F) + 1);
      if (s.repeat && std::fread(s.pixel, 1, pixelBytes_, file_) != pixelBytes_) return false;
    }
    // A packet may outlast the request. With rows of 4 pixels, packet byte 0x85 repeats 6: the
    // first row takes 4, and `left` carries 2 into the next.
    const uint32_t n = std::min<uint32_t>(count, s.left);
    if (s.repeat) {
      for (uint32_t i = 0; i < n; ++i) std::memcpy(raw + i * pixelBytes_, s.pixel, pixelBytes_);
    } else if (std::fread(raw, 1, n * pixelBytes_, file_) != n * pixelBytes_) {
      return false;
    }
    raw += n * pixelBytes_;
    s.left = uint8_t(s.left - n);
    count -= n;
  }
  // For a repeat packet this position is already past its pixel, which is why the state carries
  // the pixel along.
  s.offset = uint64_t(ftello(file_));
  // A failed ftello gives -1, which becomes the largest uint64_t and is refused here as well.
  return s.offset <= fileSize_;
}

bool TgaReader::Index(std::string& error) {
  rows_.resize(height_);
  RowStart state;
  state.offset = dataStart_;
  for (uint32_t row = 0; row < height_; ++row) {
    // Saved before Unpack moves the state on, so the entry describes the row's start, perhaps in
    // mid-packet. The unpacked pixels themselves are discarded.
    rows_[row] = state;
    // Packets may run on into the next row, as many writers let them.
    if (!Unpack(state, raw_.data(), width_)) {
      error = "the run-length data ends in stored row " + Number(row) + " of " + Number(height_);
      return false;
    }
  }
  return true;
}

bool TgaReader::ToBgr(const uint8_t* raw, uint8_t* bgr) {
  for (uint32_t x = 0; x < width_; ++x, raw += pixelBytes_) {
    // A mirrored row is put right by where pixels are written. Mirroring is its own inverse, so
    // the same column mapping serves: in a row of 5, columns 1 and 3 change places.
    uint8_t* out = bgr + 3 * header_.StoredColumn(x);
    if (kind_ == korv::tga::kColourMapped) {
      const uint32_t index = depth_ == 8 ? raw[0] : korv::ReadLe16(raw);
      // The first test keeps the unsigned subtraction from wrapping. With a first index of 16 and
      // 4 entries, 16 to 19 pass and 20 is refused, since 20 - 16 = 4.
      if (index < mapFirst_ || index - mapFirst_ >= map_.size() / 3) {
        error_ = "colour index " + Number(index) + " is not in the colour map";
        return false;
      }
      std::memcpy(out, &map_[3 * (index - mapFirst_)], 3);
    } else if (kind_ == korv::tga::kGrey) {
      // At 16 bits the second byte, alpha, is skipped.
      out[0] = out[1] = out[2] = raw[0];
    } else if (pixelBytes_ == 2) {
      Widen16(raw, out);
    } else {
      std::memcpy(out, raw, 3);
    }
  }
  return true;
}

bool TgaReader::DecodeRow(uint32_t y, uint8_t* bgr) {
  const uint32_t stored = header_.StoredRow(y);
  bool read = false;
  if (runLength_) {
    // Works on a copy, as Unpack advances the state; the saved start stays good for decoding rows
    // again and in any order.
    RowStart state = rows_[stored];
    read = Unpack(state, raw_.data(), width_);
  } else {
    // raw_.size() is a stored row's length in bytes: at 300 pixels of 3 bytes, stored row 2 starts
    // 1800 bytes after dataStart_.
    read = fseeko(file_, off_t(dataStart_ + uint64_t(stored) * raw_.size()), SEEK_SET) == 0 &&
           std::fread(raw_.data(), 1, raw_.size(), file_) == raw_.size();
  }
  if (!read) {
    // Open found all rows present, by size or by Index, so a short read now is put down to a
    // changed file.
    error_ = "cannot be read: the file changed while it was read";
    return false;
  }
  return ToBgr(raw_.data(), bgr);
}

}  // namespace sixrntool
