/*
 * Loads a TGA picture into the frame memory of a PLYXA board. LoadTga reads and checks the header,
 * takes in or skips the ID and colour map, then brings the pixels in by chunks, converts them in
 * place to the board's pixel size and writes them row by row through the banked memory window. The
 * file position is shared by these steps, so they must run in the order in which the file is laid
 * out. The driver's parameters have to be set before the call, as they decide pixel size, window
 * segment and clipping arithmetic.
 */
#include "tgashow/tga_loader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/byte_order.h"
#include "pc/ports/bus.h"
#include "tgashow/plyxa_parameters.h"

namespace tgashow {
namespace {

using Buffer = std::unique_ptr<uint8_t[]>;

// Returns null instead of throwing when memory is short, which lets callers try a smaller size.
// The bytes start at zero.
Buffer Allocate(uint32_t size) {
  return Buffer(new (std::nothrow) uint8_t[size]());
}

constexpr int kFrameSide = 512;
// 256 entries of up to 4 bytes each.
constexpr int kColorMapBytes = 1024;
constexpr int kColorMapEntries = 256;
constexpr uint32_t kLargestChunk = 32767;
constexpr uint32_t kRleBuffer = 8192;
constexpr uint32_t kSmallestRleBuffer = 128;

// Closes the file on each way out of LoadTga. Copying is forbidden because two owners would close
// the handle twice.
class FileCloser {
 public:
  explicit FileCloser(pc::dos::Handle file) : file_(file) {}
  ~FileCloser() { pc::dos::Close(file_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  pc::dos::Handle file_;
};

void Skip(pc::dos::Handle file, uint32_t bytes) {
  uint32_t position;
  pc::dos::Seek(file, int32_t(bytes), pc::dos::SeekFrom::kCurrent, position);
}

// Reads up to `count` bytes; what the file does not hold reads as 0.
void ReadOrZero(pc::dos::Handle file, uint8_t* buffer, uint32_t count) {
  uint32_t got = 0;
  // A failed read counts as nothing read, so the whole buffer becomes 0.
  if (pc::dos::Read(file, buffer, count, got) != pc::dos::kOk) got = 0;
  std::memset(buffer + got, 0, count - got);
}

// Adding 2 rounds the average up: 10, 20 and 31 give 63 / 3 = 21. Three values of 255 still give
// 255.
uint8_t Grey(unsigned blue, unsigned green, unsigned red) {
  return uint8_t((blue + green + red + 2) / 3);
}

// The TGA run-length scheme: a header byte (bit 7 set: a run of one value,
// else raw values), count = low 7 bits + 1. Packets may span rows.
struct RleState {
  pc::dos::Handle file;
  int bytesPerPixel;
  Buffer buffer;
  uint32_t size;
  uint32_t filled;
  uint32_t position;
  bool atEnd;
  int left;  // pixels still due from the open packet
  bool run;
  // The run's pixel is kept here because a run can outlast one call of RleReadPixels.
  uint8_t value[4];
};

int RleInit(RleState& rle, pc::dos::Handle file, int bytesPerPixel) {
  rle.file = file;
  rle.bytesPerPixel = bytesPerPixel;
  // Halves the buffer from 8192 down to 128 bytes until one can be had.
  for (rle.size = kRleBuffer; rle.size >= kSmallestRleBuffer; rle.size /= 2) {
    rle.buffer = Allocate(rle.size);
    if (rle.buffer) break;
  }
  if (!rle.buffer) return -1;
  rle.filled = rle.position = 0;  // empty: the first access reads the file
  rle.atEnd = false;
  rle.left = 0;
  return 0;
}

// The next byte of the file; 0 past its end.
uint8_t RleNextByte(RleState& rle) {
  if (rle.position == rle.filled) {
    rle.position = rle.filled = 0;
    // Once the end is reached the file is not read again, and further calls keep giving 0.
    if (rle.atEnd ||
        pc::dos::Read(rle.file, rle.buffer.get(), rle.size, rle.filled) != pc::dos::kOk)
      rle.filled = 0;
    if (rle.filled == 0) {
      rle.atEnd = true;
      return 0;
    }
  }
  return rle.buffer[rle.position++];
}

// Packets carry over between calls: header 0x84 opens a run of 5, and a call for 3 pixels leaves 2
// for the next. Past the end of the file a header reads as 0, a raw packet of one zero pixel, so
// the loop still finishes.
void RleReadPixels(RleState& rle, uint8_t* destination, int count) {
  const int size = rle.bytesPerPixel;
  while (count > 0) {
    if (rle.left == 0) {
      uint8_t header = RleNextByte(rle);
      rle.run = header & 0x80;
      rle.left = (header & 0x7F) + 1;
      if (rle.run) {
        for (int i = 0; i < size; ++i) rle.value[i] = RleNextByte(rle);
      }
    }
    int now = std::min(count, rle.left);
    for (int p = 0; p < now; ++p, destination += size) {
      for (int i = 0; i < size; ++i) destination[i] = rle.run ? rle.value[i] : RleNextByte(rle);
    }
    rle.left -= now;
    count -= now;
  }
}

}  // namespace

// A dot anywhere in the name counts, even in a directory part, and keeps the name as given.
std::string TgaFileName(std::string_view name) {
  std::string file(name);
  if (file.find('.') == std::string::npos) file += ".tga";
  return file;
}

// On kOk the file is open just past the header and is the caller's to close. After a header cut
// short it is already closed.
int ReadTgaHeader(std::string_view name, pc::dos::Handle& file, korv::tga::Header& header) {
  int status = pc::dos::Open(TgaFileName(name), pc::dos::Access::kRead, file);
  if (status != pc::dos::kOk) return status;
  uint8_t bytes[korv::tga::kHeaderSize];
  uint32_t got = 0;
  if (pc::dos::Read(file, bytes, korv::tga::kHeaderSize, got) != pc::dos::kOk ||
      got != korv::tga::kHeaderSize) {
    pc::dos::Close(file);
    return kTgaFormatError;
  }
  header = korv::tga::DecodeHeader(bytes);
  return pc::dos::kOk;
}

bool CheckTgaHeader(const korv::tga::Header& header) {
  if (header.colourMapType > 1) return false;
  switch (header.imageType) {
    case 1:
    case 9:
      // Expanding the map uses one byte per index, so other index sizes are refused.
      if (header.colourMapType != 1 || header.pixelDepth != 8) return false;
      break;
    case 2:
    case 3:
    case 10:
    case 11:
      break;
    default:
      return false;
  }
  // Only these pixel sizes have a conversion to the board's.
  switch (header.pixelDepth) {
    case 8:
    case 15:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// Works in place: the buffer must have room for `count` pixels of the larger size. Returns the
// bytes the result takes.
int ConvertPixels(uint8_t* buffer, int count, int from, int to) {
  if (from == to) return count * to;
  if (to > from) {
    // Growing: from the end backwards, so the buffer can be shared.
    for (int k = count - 1; k >= 0; --k) {
      const uint8_t* s = buffer + k * from;
      uint8_t* d = buffer + k * to;
      uint8_t blue, green, red, fourth = 0;
      if (from == 1) {
        blue = green = red = s[0];
      } else if (from == 2) {
        unsigned word = korv::ReadLe16(s);
        // Five bits move to the top of the byte, so 31 becomes 248, not 255.
        blue = uint8_t((word & 31) << 3);
        green = uint8_t(((word >> 5) & 31) << 3);
        red = uint8_t(((word >> 10) & 31) << 3);
      } else {  // 3
        blue = s[0], green = s[1], red = s[2];
      }
      if (to == 2) {
        korv::WriteLe16(d, uint16_t((blue >> 3) | ((green >> 3) << 5) | ((red >> 3) << 10)));
        continue;
      }
      if (to == 4) d[3] = fourth;
      d[2] = red, d[1] = green, d[0] = blue;
    }
    return count * to;
  }
  // Shrinking: from the start forwards.
  for (int k = 0; k < count; ++k) {
    const uint8_t* s = buffer + k * from;
    uint8_t* d = buffer + k * to;
    if (from == 2) {  // to 1
      unsigned word = korv::ReadLe16(s);
      // Averages the 5-bit values before scaling: 31, 0 and 0 give 11, stored as 88.
      d[0] = uint8_t(Grey(word & 31, (word >> 5) & 31, (word >> 10) & 31) << 3);
    } else if (to == 1) {
      d[0] = Grey(s[0], s[1], s[2]);
    } else if (to == 2) {
      uint16_t word = uint16_t((s[0] >> 3) | ((s[1] >> 3) << 5) | ((s[2] >> 3) << 10));
      // The top bit of the fourth byte survives as bit 15.
      if (from == 4 && (s[3] & 0x80)) word |= 0x8000;
      korv::WriteLe16(d, word);
    } else {  // 4 to 3
      uint8_t blue = s[0], green = s[1], red = s[2];
      d[0] = blue, d[1] = green, d[2] = red;
    }
  }
  return count * to;
}

void ExpandColorMapped(uint8_t* buffer, const uint8_t* map, int count, int size) {
  // Backwards, because each result can be wider than its index and would otherwise cover indices
  // not yet read.
  for (int k = count - 1; k >= 0; --k) {
    std::memmove(buffer + k * size, map + buffer[k] * size, size_t(size));
  }
}

// The window shows 32 KB, or 64 >> shift rows. At shift 1, pixel 30, 450 lies at byte 460860,
// which is bank 14, offset 2108.
void PixelAddress(int pixelShift, int x, int y, uint16_t& offset, int16_t& bank) {
  const int shift = pixelShift;
  offset = uint16_t((((x & 511) | (y << 9)) << shift) & 0x7FFF);
  bank = int16_t((y & 511) >> (6 - shift));
}

void WriteRow(BoardDriver& driver, const uint8_t* pixels, int x1, int x2, int y, int page) {
  (void)page;  // page mode 0, the only one set up, has no pages
  if (y < 0 || y >= kFrameSide) return;
  const int shift = driver.parameters.pixelShift;
  if (x1 < 0) {
    // Drops the pixels left of the frame: x1 = -3 at 4 bytes per pixel skips 12 bytes.
    pixels += size_t(-x1) << shift;
    x1 = 0;
  }
  x2 = std::min(x2, kFrameSide - 1);
  if (x1 > x2) return;
  uint16_t offset;
  int16_t bank;
  PixelAddress(shift, x1, y, offset, bank);
  // One bank serves the whole row, since a bank holds a whole number of rows.
  driver.SetPage(bank);
  uint32_t bytes = uint32_t(x2 - x1 + 1) << shift;
  for (uint32_t i = 0; i < bytes; ++i) {
    pc::ports::WriteMemoryByte(driver.parameters.segment, uint16_t(offset + i), pixels[i]);
  }
}

int LoadTga(BoardDriver& driver, std::string_view name, int x, int y, int page) {
  pc::dos::Handle file;
  korv::tga::Header h;
  int status = ReadTgaHeader(name, file, h);
  if (status == kTgaFormatError) return kTgaFormatError;
  if (status != pc::dos::kOk) return kTgaNotFound;
  FileCloser closer(file);
  if (!CheckTgaHeader(h)) return kTgaFormatError;

  const int16_t bytesPerPixel = driver.parameters.bytesPerPixel;
  // A board of 3 bytes per pixel still takes 4 in its memory window.
  const int board = bytesPerPixel == 3 ? 4 : bytesPerPixel;
  const int filePixel = int(h.PixelBytes());
  if (x == -1 || y == -1) x = h.xOrigin, y = h.yOrigin;
  Skip(file, h.idLength);

  bool mapped = h.Kind() == korv::tga::kColourMapped;
  Buffer map;
  if (mapped && !(map = Allocate(kColorMapBytes))) return kTgaNoMemory;

  // Entries at index 256 and above can never be selected by an 8-bit index:
  // they are skipped, as is the whole map of an image that does not use it.
  int entrySize = 0, mapEnd = 0;
  if (h.colourMapType == 1 && h.colourMapLength > 0) {
    entrySize = int(h.ColourMapEntryBytes());
    uint32_t total = uint32_t(entrySize) * h.colourMapLength;
    if (mapped) {
      if (entrySize < 1 || entrySize > 4) return kTgaFormatError;
      // A map of 100 entries from index 200 ends at 256: 56 entries are kept and 44 skipped.
      mapEnd = std::min(h.colourMapFirst + h.colourMapLength, kColorMapEntries);
      uint32_t kept = uint32_t(std::max(mapEnd - h.colourMapFirst, 0)) * entrySize;
      // Entries go to their own index, so a pixel selects one without taking off the first index.
      if (kept > 0) ReadOrZero(file, map.get() + entrySize * h.colourMapFirst, kept);
      Skip(file, total - kept);
    } else {
      Skip(file, total);
    }
  } else {
    // Without map entries the indices are treated as grey values.
    mapped = false;
  }

  bool convert = false;
  const M8RegisterRecord& m8 = driver.m8;
  if (mapped && m8.present) {
    // The M8 board looks indices up itself: load the map into its tables.
    ConvertPixels(map.get(), mapEnd, entrySize, 4);
    if (h.colourMapFirst < mapEnd) {
      driver.LoadColorMap(map.get() + 4 * h.colourMapFirst, m8.outMap, h.colourMapFirst,
                          mapEnd - 1);
    }
    map.reset();
    mapped = false;
  } else if (mapped) {
    if (entrySize != board) ConvertPixels(map.get(), mapEnd, entrySize, board);
  } else {
    if (m8.present) (void)driver.LoadIdentityMap(m8.outMap);
    convert = filePixel != board;
  }

  // Sized for the larger of the two forms, because conversion happens in place.
  const uint32_t rowBytes = uint32_t(std::max(filePixel, board)) * h.width;
  if (rowBytes > kLargestChunk) return kTgaNoMemory;
  if (rowBytes == 0 || h.height == 0) return kTgaOk;

  const bool encoded = h.RunLength();
  Buffer chunk;
  uint32_t chunkSize = rowBytes;
  RleState rle{};
  if (encoded) {
    if (!(chunk = Allocate(rowBytes)) || RleInit(rle, file, filePixel) != 0) return kTgaNoMemory;
  } else {
    for (chunkSize = kLargestChunk; chunkSize >= rowBytes; chunkSize = (chunkSize + 1) / 2) {
      if ((chunk = Allocate(chunkSize))) break;
      // Halving 1 rounds back to 1, so without this the loop would not end.
      if (chunkSize == 1) break;
    }
    if (!chunk) return kTgaNoMemory;
  }
  const int rowsPerChunk = int(chunkSize / rowBytes);
  const int chunkPixels = rowsPerChunk * h.width;

  // Rows below the frame's last can never show; the image ends there.
  for (int row = 0; row < h.height && y + row < kFrameSide; row += rowsPerChunk) {
    if (encoded) {
      RleReadPixels(rle, chunk.get(), chunkPixels);
    } else {
      ReadOrZero(file, chunk.get(), uint32_t(chunkPixels) * filePixel);
    }
    if (mapped) {
      ExpandColorMapped(chunk.get(), map.get(), chunkPixels, board);
    } else if (convert) {
      ConvertPixels(chunk.get(), chunkPixels, filePixel, board);
    }
    // The last chunk may hold more rows than the image has left; the extra ones are not drawn.
    for (int i = 0; i < rowsPerChunk && row + i < h.height; ++i) {
      WriteRow(driver, chunk.get() + size_t(i) * board * h.width, x, x + h.width - 1, y + row + i,
               page);
    }
  }
  return kTgaOk;
}

}  // namespace tgashow
