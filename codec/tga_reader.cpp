/*
 * Reads a TGA picture row by row, top row first, as 8-bit RGB or BGR. Open checks header, budget
 * and data length and loads the colour map; for run-length files it also walks all packets once,
 * noting the decoder's state at the start of each stored row. ReadRow finds the stored row for the
 * next picture row, fetches its raw pixels directly or through Unpack, and ToPixels converts them.
 * raw_ and the read-ahead buffer are shared by these steps, so calls on one reader must not
 * overlap.
 */
#include "codec/tga_reader.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "codec/errors.h"

namespace korv::codec {
namespace {

// Run-length data is read ahead by a row's worst case, at most this: rows
// are asked for in any order, so more is seldom used.
constexpr size_t kLongestReadAhead = 1 << 16;

// A 15- or 16-bit pixel (x rrrrr ggggg bbbbb, low byte first) as blue,
// green, red, each 5 bits widened to 8.
void Widen16(const uint8_t* raw, uint8_t* bgr) {
  const uint16_t word = ReadLe16(raw);
  // Repeating the top three bits at the bottom stretches the range to its full width: 31 gives 248
  // + 7 = 255 and 16 gives 128 + 4 = 132.
  auto widen = [](uint32_t five) { return uint8_t((five << 3) | (five >> 2)); };
  bgr[0] = widen(word & 31);
  bgr[1] = widen((word >> 5) & 31);
  bgr[2] = widen((word >> 10) & 31);
}

}  // namespace

Expected<std::unique_ptr<TgaReader>> TgaReader::Open(std::unique_ptr<Source> source,
                                                     const Options& options) {
  if (source == nullptr) return Fail(ErrorCode::kArgument, "no source");
  std::unique_ptr<TgaReader> reader(new TgaReader(std::move(source)));
  // If this fails, the reader is destroyed and the caller gets the error, never a half-opened
  // reader.
  KORV_TRY(reader->Read(options));
  return reader;
}

Status TgaReader::Read(const Options& options) {
  fileSize_ = source_->Size();
  uint8_t bytes[tga::kHeaderSize];
  // Two kinds of failure are kept apart: an error means the source failed, false means it ended
  // too early.
  Expected<bool> got = ReadWhole(*source_, 0, bytes, sizeof bytes);
  if (!got) return got.GetError();
  if (!*got) return Fail(ErrorCode::kFormat, "shorter than a TGA header");
  const tga::Header h = tga::DecodeHeader(bytes);
  const uint8_t mapType = h.colourMapType, type = h.imageType;
  const uint32_t mapLength = h.colourMapLength, mapDepth = h.colourMapEntryBits;
  depth_ = h.pixelDepth;
  header_ = h;
  kind_ = h.Kind();
  runLength_ = h.RunLength();
  // With the run-length bit cleared, 9, 10 and 11 fall on 1, 2 and 3, while 32 stays out of range.
  if ((type & ~tga::kRunLength) < tga::kColourMapped || (type & ~tga::kRunLength) > tga::kGrey ||
      mapType > 1) {
    return Fail(ErrorCode::kUnsupported,
                "TGA image type " + Number(type) + " is not read (types 1, 2, 3, 9, 10, 11 are)");
  }
  const bool depthKnown = kind_ == tga::kColourMapped ? depth_ == 8 || depth_ == 16
                          : kind_ == tga::kTrueColour
                              ? depth_ == 15 || depth_ == 16 || depth_ == 24 || depth_ == 32
                              : depth_ == 8 || depth_ == 16;  // grey, maybe with alpha
  if (!depthKnown) {
    return Fail(ErrorCode::kUnsupported, "TGA of image type " + Number(type) + " with " +
                                             Number(depth_) + " bits a pixel is not read");
  }
  pixelBytes_ = h.PixelBytes();
  const uint32_t mapEntryBytes = h.ColourMapEntryBytes();
  // This applies to true-colour and grey files too: they do not use the map, but its entry size
  // decides where the pixels begin.
  if (mapType == 1 && mapLength > 0 && mapDepth != 15 && mapDepth != 16 && mapDepth != 24 &&
      mapDepth != 32) {
    return Fail(ErrorCode::kUnsupported,
                "TGA colour map of " + Number(mapDepth) + " bits an entry is not read");
  }
  if (kind_ == tga::kColourMapped && (mapType != 1 || mapLength == 0)) {
    return Fail(ErrorCode::kFormat, "colour-mapped TGA without a colour map");
  }
  // Must stay ahead of the row buffer and the index, whose sizes come from the header's unchecked
  // claims.
  KORV_TRY(CheckBudget(h.width, h.height, options));
  dataStart_ = h.PixelDataStart();
  // The pixels start after the map, so passing this check also means that the file is long enough
  // for the map.
  if (dataStart_ > fileSize_) return Fail(ErrorCode::kFormat, "File shorter than its header says");
  if (kind_ == tga::kColourMapped) {
    mapFirst_ = h.colourMapFirst;
    std::vector<uint8_t> entries(size_t(mapLength) * mapEntryBytes);
    Expected<bool> read = ReadWhole(*source_, h.ColourMapStart(), entries.data(), entries.size());
    if (!read) return read.GetError();
    if (!*read) return Fail(ErrorCode::kFormat, "cannot be read: the colour map");
    // Entries of every depth end up as three bytes, blue first, so ToPixels need not know the
    // depth.
    map_.resize(size_t(mapLength) * 3);
    for (uint32_t i = 0; i < mapLength; ++i) {
      const uint8_t* e = &entries[size_t(i) * mapEntryBytes];
      if (mapEntryBytes == 2) {
        Widen16(e, &map_[3 * i]);
      } else {
        // A 32-bit entry loses its fourth byte here.
        std::memcpy(&map_[3 * i], e, 3);
      }
    }
  }
  raw_.resize(size_t(h.width) * pixelBytes_);
  // A row's worst case: a packet byte and a pixel for every pixel, one more byte.
  readAhead_ = std::min(kLongestReadAhead, size_t(h.width) * (pixelBytes_ + 1) + 1);
  // The header does not tell how long run-length data is; only unpacking it shows whether all rows
  // are there. Uncompressed data can be checked by length alone.
  if (runLength_) return Index();
  if (h.UncompressedEnd() > fileSize_) {
    return Fail(ErrorCode::kFormat, "File shorter than its header says");
  }
  return {};
}

Expected<bool> TgaReader::ReadByte(uint64_t& offset, uint8_t& byte) {
  // The first comparison keeps the unsigned subtraction from wrapping when a row further back in
  // the file is wanted.
  if (offset < bufferStart_ || offset - bufferStart_ >= buffer_.size()) {
    // readAhead_ is at least 1 even for a width of 0, so an empty result means the end of the
    // source.
    buffer_.resize(readAhead_);
    Expected<size_t> got = source_->ReadAt(offset, buffer_.data(), buffer_.size());
    if (!got) return got.GetError();
    // Shrunk to what arrived, so after a short read the unfilled tail does not count as data.
    buffer_.resize(*got);
    bufferStart_ = offset;
    if (*got == 0) return false;
  }
  byte = buffer_[size_t(offset - bufferStart_)];
  ++offset;
  return true;
}

// Decodes `count` pixels from the state s and leaves s at the pixel after them; false means the
// data ended. A packet can be left half used: with rows of 5 pixels and a repeat packet of 8, the
// first call leaves s.left at 3, and the next takes those before it reads a new packet.
Expected<bool> TgaReader::Unpack(RowStart& s, uint8_t* raw, uint32_t count) {
  auto readBytes = [&](uint8_t* to, uint32_t n) -> Expected<bool> {
    for (uint32_t i = 0; i < n; ++i) {
      Expected<bool> got = ReadByte(s.offset, to[i]);
      if (!got || !*got) return got;
    }
    return true;
  };
  while (count > 0) {
    if (s.left == 0) {
      uint8_t packet = 0;
      Expected<bool> got = readBytes(&packet, 1);
      if (!got || !*got) return got;
      s.repeat = (packet & 0x80) != 0;
      // Gives 1 to 128, which fits the byte: packet 0x82 repeats one pixel three times, 0x0E
      // announces 15 raw pixels.
      s.left = uint8_t((packet & 0x7F) + 1);
      if (s.repeat) {
        // The pixel is kept in the state because a later row may start inside this packet, beyond
        // the bytes that hold it.
        got = readBytes(s.pixel, pixelBytes_);
        if (!got || !*got) return got;
      }
    }
    const uint32_t n = std::min<uint32_t>(count, s.left);
    if (s.repeat) {
      for (uint32_t i = 0; i < n; ++i) std::memcpy(raw + i * pixelBytes_, s.pixel, pixelBytes_);
    } else {
      Expected<bool> got = readBytes(raw, n * pixelBytes_);
      if (!got || !*got) return got;
    }
    raw += n * pixelBytes_;
    s.left = uint8_t(s.left - n);
    count -= n;
  }
  // Bytes past the size measured at opening count as missing, even if the source delivers them.
  return s.offset <= fileSize_;
}

Status TgaReader::Index() {
  rows_.resize(header_.height);
  RowStart state;
  state.offset = dataStart_;
  for (uint32_t row = 0; row < header_.height; ++row) {
    // Saved before unpacking, so the entry describes the row's first pixel. The pixels themselves
    // are dropped; this pass only moves the state on and proves the data complete.
    rows_[row] = state;
    // Packets may run on into the next row, as many writers let them.
    Expected<bool> unpacked = Unpack(state, raw_.data(), header_.width);
    if (!unpacked) return unpacked.GetError();
    if (!*unpacked) {
      return Fail(ErrorCode::kFormat, "the run-length data ends in stored row " + Number(row) +
                                          " of " + Number(header_.height));
    }
  }
  return {};
}

Status TgaReader::ToPixels(const uint8_t* raw, uint8_t* row, PixelOrder order) {
  // Where red and blue go in the row; the sources below are blue first.
  const bool swap = order == PixelOrder::kRgb;
  for (uint32_t x = 0; x < header_.width; ++x, raw += pixelBytes_) {
    // In a right-to-left file the pixels are mirrored here: at width 5 the first stored pixel goes
    // to column 4.
    uint8_t* out = row + 3 * header_.StoredColumn(x);
    if (kind_ == tga::kColourMapped) {
      const uint32_t index = depth_ == 8 ? raw[0] : ReadLe16(raw);
      // The lower bound is tested first, as the subtraction is unsigned. With a first index of 7
      // and 15 entries, 7 to 21 pass. On failure the pixels before this one are already in the
      // row.
      if (index < mapFirst_ || index - mapFirst_ >= map_.size() / 3) {
        return Fail(ErrorCode::kFormat,
                    "colour index " + Number(index) + " is not in the colour map");
      }
      std::memcpy(out, &map_[3 * (index - mapFirst_)], 3);
    } else if (kind_ == tga::kGrey) {
      // Any second byte, the alpha, is ignored.
      out[0] = out[1] = out[2] = raw[0];
    } else if (pixelBytes_ == 2) {
      Widen16(raw, out);
    } else {
      std::memcpy(out, raw, 3);
    }
    if (swap) std::swap(out[0], out[2]);
  }
  return {};
}

Status TgaReader::ReadRow(uint8_t* row, PixelOrder order) {
  if (nextRow_ >= header_.height) {
    return Fail(ErrorCode::kArgument, "all " + Number(header_.height) + " rows are read");
  }
  const uint32_t stored = header_.StoredRow(nextRow_);
  Expected<bool> read = false;
  if (runLength_) {
    // Works on a copy, so the index keeps the start of the row.
    RowStart state = rows_[stored];
    read = Unpack(state, raw_.data(), header_.width);
  } else {
    read =
        ReadWhole(*source_, dataStart_ + uint64_t(stored) * raw_.size(), raw_.data(), raw_.size());
  }
  if (!read) return read.GetError();
  if (!*read) {
    // Open has already found every row complete, so data missing now means that the file is no
    // longer the same.
    return Fail(ErrorCode::kChanged, "cannot be read: the file changed while it was read");
  }
  KORV_TRY(ToPixels(raw_.data(), row, order));
  // Counted only after success, so a call after a failure tries the same row again.
  ++nextRow_;
  return {};
}

}  // namespace korv::codec
