/*
 * Reads a 6RN file in stages on one SixRnFile: Open takes the stream and holds the header against
 * the file size, Index finds the data offset of each line, and ReadLine turns one line after
 * another into RGB bytes. A defect in the content goes into the facts' fault text while the call
 * still returns true; false with `error` is for a file that cannot be opened or read, so callers
 * look at both. ReadLine relies on an Index that left the fault empty. Index and ReadLine share
 * chunk_ as their buffer.
 */
#include "common/six_rn_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/byte_order.h"
#include "codec/six_rn.h"

namespace korv::six_rn {
namespace {

constexpr size_t kChunkRecords = 10922;  // about 64 KB read at a time

std::string Number(uint64_t n) {
  return std::to_string(n);
}

// Gives the first defect the header and length show, or "". The header comes first because the
// other fields mean nothing without it.
std::string LayoutFault(const SixRnFacts& f) {
  if (!f.headerComplete) {
    return "the file has " + Number(f.fileSize) + " bytes, fewer than its " + Number(kHeaderSize) +
           "-byte header";
  }
  if (f.plain()) {
    // In 64 bits, as 4 x 65535 x 65535 does not fit in 32. Surplus data is no fault here; Index
    // counts it as unused.
    const uint64_t needed = uint64_t(kPlainPixelSize) * f.width * f.height;
    if (f.dataLength < needed) {
      return "plain data of " + Number(f.dataLength) + " bytes, not 4 x " + Number(f.width) +
             " x " + Number(f.height) + " = " + Number(needed);
    }
    return "";
  }
  if (f.encoded()) {
    if (f.dataLength % kRecordSize != 0) {
      return "encoded data of " + Number(f.dataLength) +
             " bytes is not a whole number of 6-byte records";
    }
    return "";
  }
  return "unknown layout " + Number(f.layout);
}

}  // namespace

bool SixRnFacts::encoded() const {
  return layout == kEncoded;
}
bool SixRnFacts::plain() const {
  return layout == kPlain;
}

SixRnFile::~SixRnFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SixRnFile::Open(const std::string& hostPath, std::string& error) {
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  return Open(file, error);
}

// Takes the stream over before any check, so it is closed by the destructor or the next Open even
// when this one fails.
bool SixRnFile::Open(std::FILE* file, std::string& error) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = file;
  struct stat info;
  if (fstat(fileno(file_), &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "not a file";
    return false;
  }
  facts_ = SixRnFacts{};
  // A stream handed over may stand anywhere; rewinding also clears an old error mark that the
  // ferror test would take for a failure of this read.
  std::rewind(file_);
  facts_.fileSize = uint64_t(info.st_size);
  uint8_t header[kHeaderSize];
  const size_t got = std::fread(header, 1, kHeaderSize, file_);
  if (std::ferror(file_)) {
    error = "read error";
    return false;
  }
  facts_.headerComplete = got == kHeaderSize;
  if (facts_.headerComplete) {
    facts_.width = HeaderWidth(header);
    facts_.height = HeaderHeight(header);
    facts_.layout = HeaderLayout(header);
    facts_.dataLength = facts_.fileSize - kHeaderSize;
    if (facts_.encoded()) facts_.records = facts_.dataLength / kRecordSize;
  }
  facts_.fault = LayoutFault(facts_);
  return true;
}

// `dataOffset` counts from the end of the header. A short read is a failure too.
bool SixRnFile::ReadAt(uint64_t dataOffset, uint8_t* bytes, size_t count) {
  return fseeko(file_, off_t(kHeaderSize + dataOffset), SEEK_SET) == 0 &&
         std::fread(bytes, 1, count, file_) == count;
}

bool SixRnFile::Index(std::string& error) {
  lineStart_.clear();
  line_ = 0;
  // A faulty header is not a read error, so the result is true, with no line starts to read from.
  if (!facts_.fault.empty()) return true;
  const uint32_t width = facts_.width, height = facts_.height;
  if (facts_.plain()) {
    // The decoder takes the lines from the end: the picture is the data's last bytes.
    const uint64_t lineBytes = uint64_t(kPlainPixelSize) * width;
    facts_.unusedBytes = facts_.dataLength - lineBytes * height;
    // One entry more than there are lines. Width 2, height 3 and 30 data bytes give 8 bytes a
    // line, 6 unused, and the entries 6, 14, 22 and 30.
    for (uint32_t y = 0; y <= height; ++y) lineStart_.push_back(facts_.unusedBytes + lineBytes * y);
    return true;
  }
  // Every line needs a record: a header promising more lines than there
  // are records is refused before anything is walked or written.
  if (width > 0 && facts_.records < height) {
    facts_.fault = Number(facts_.records) + " records cannot make " + Number(height) + " lines";
    return true;
  }
  // The last entry is the end of the data, so line y lies between entries y and y + 1.
  lineStart_.assign(size_t(height) + 1, 0);
  lineStart_[height] = facts_.dataLength;
  uint64_t next = facts_.records;  // records in front of the walk
  uint64_t chunkFirst = next;      // record index of chunk_[0]
  for (uint32_t done = 0; done < height; ++done) {
    const uint32_t y = height - 1 - done;
    uint32_t sum = 0;  // 32 bits: counts cannot wrap past the width
    while (sum < width) {
      if (next == 0) {
        facts_.fault = "the data ends in line " + Number(y) + " with " + Number(sum) + " of " +
                       Number(width) + " pixels found";
        return true;
      }
      // True at the start and whenever the buffer is used up. Of 15000 records, 4078 to 14999 are
      // loaded first, then 0 to 4077.
      if (next == chunkFirst) {
        const uint64_t n = std::min<uint64_t>(next, kChunkRecords);
        chunkFirst = next - n;
        chunk_.resize(size_t(n) * kRecordSize);
        if (!ReadAt(chunkFirst * kRecordSize, chunk_.data(), chunk_.size())) {
          error = "read error";
          return false;
        }
      }
      --next;
      const uint16_t count = korv::ReadLe16(&chunk_[(next - chunkFirst) * kRecordSize + 4]);
      // An empty run directly in front of a full line is counted with the line above, or stays
      // among the unused bytes at the top.
      if (count == 0) ++facts_.emptyRuns;
      sum += count;
      // A run may not reach over into the next line.
      if (sum > width) {
        facts_.fault =
            "line " + Number(y) + " adds up to " + Number(sum) + ", not " + Number(width);
        return true;
      }
    }
    lineStart_[y] = next * kRecordSize;
  }
  facts_.unusedBytes = next * kRecordSize;
  return true;
}

// `rgb` needs room for 3 x width bytes, and there may be no more calls than lines. On a fault
// line_ stays put, though part of `rgb` may be written.
std::string SixRnFile::ReadLine(uint8_t* rgb) {
  const uint32_t width = facts_.width;
  const uint64_t from = lineStart_[line_], to = lineStart_[line_ + 1];
  chunk_.resize(size_t(to - from));
  if (!ReadAt(from, chunk_.data(), chunk_.size())) return "the data ends in line " + Number(line_);
  if (facts_.plain()) {
    // The fourth byte of each plain pixel is dropped.
    for (uint32_t x = 0; x < width; ++x) std::memcpy(rgb + 3 * x, &chunk_[kPlainPixelSize * x], 3);
  } else {
    uint32_t filled = 0;
    for (size_t at = 0; at < chunk_.size(); at += kRecordSize) {
      const Record run = ReadRecord(&chunk_[at]);
      // Tested again before writing, since the file may have changed after Index and a larger
      // count would run past the end of `rgb`.
      if (filled + run.count > width) return "line " + Number(line_) + " no longer adds up";
      for (uint32_t x = filled; x < filled + run.count; ++x) {
        rgb[3 * x] = run.red;
        rgb[3 * x + 1] = run.green;
        rgb[3 * x + 2] = run.blue;
      }
      filled += run.count;
    }
    if (filled != width) return "line " + Number(line_) + " no longer adds up";
  }
  ++line_;
  return "";
}

// 6 and 1 give "6 data bytes in front of the first line, 1 run of count 0".
std::string OdditiesText(uint64_t unusedBytes, uint64_t emptyRuns) {
  std::string text;
  if (unusedBytes > 0) text = Number(unusedBytes) + " data bytes in front of the first line";
  if (emptyRuns > 0) {
    if (!text.empty()) text += ", ";
    text += Number(emptyRuns) + (emptyRuns == 1 ? " run" : " runs") + " of count 0";
  }
  return text;
}

std::string SixRnFacts::Oddities() const {
  return OdditiesText(unusedBytes, emptyRuns);
}

// True means the file could be read, not that it has no defect: facts.fault tells that. On false
// `facts` is left as it was.
bool ExamineSixRn(const std::string& hostPath, SixRnFacts& facts, std::string& error) {
  SixRnFile file;
  if (!file.Open(hostPath, error) || !file.Index(error)) return false;
  facts = file.facts();
  return true;
}

}  // namespace korv::six_rn
