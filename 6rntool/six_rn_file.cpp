/*
 * Reads a 6RN file forward from its header and puts the first thing that does not fit into words.
 * Open measures the file and settles what header and size alone can show; ReadLine then takes the
 * lines in order, and CheckEnd looks for records left over. They share one file position and its
 * counters, so Open comes first and no line can be read again.
 */
#include "6rntool/six_rn_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/six_rn.h"

namespace sixrntool {
namespace {

using korv::six_rn::kHeaderSize;
using korv::six_rn::kPlainPixelSize;
using korv::six_rn::kRecordSize;

// 10922 records of 6 bytes are 65532 bytes, the most whole records that fit in 65536.
constexpr size_t kChunkRecords = 10922;  // about 64 KB read at a time

std::string Number(uint64_t n) {
  return std::to_string(n);
}

std::string LayoutFault(const SixRnFacts& f) {
  if (!f.headerComplete) {
    return "the file has " + Number(f.fileSize) + " bytes, fewer than its " + Number(kHeaderSize) +
           "-byte header";
  }
  if (f.plain()) {
    // The cast comes first so the whole product is 64-bit: 65535 x 65535 x 4 is 17179344900, too
    // large for 32 bits.
    const uint64_t needed = uint64_t(kPlainPixelSize) * f.width * f.height;
    if (f.dataLength != needed) {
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
  return layout == korv::six_rn::kEncoded;
}
bool SixRnFacts::plain() const {
  return layout == korv::six_rn::kPlain;
}

SixRnFile::~SixRnFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool SixRnFile::Open(const std::string& hostPath, std::string& error) {
  file_ = std::fopen(hostPath.c_str(), "rb");
  struct stat info;
  if (file_ == nullptr || fstat(fileno(file_), &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // On Linux a folder can be opened for reading too, and st_size counts data bytes only for a
  // regular file.
  if (!S_ISREG(info.st_mode)) {
    error = "not a file";
    return false;
  }
  facts_ = SixRnFacts{};
  facts_.fileSize = uint64_t(info.st_size);
  uint8_t header[kHeaderSize];
  const size_t got = std::fread(header, 1, kHeaderSize, file_);
  if (std::ferror(file_)) {
    error = "read error";
    return false;
  }
  // A short header is not a read failure: Open still succeeds and LayoutFault reports it.
  facts_.headerComplete = got == kHeaderSize;
  if (facts_.headerComplete) {
    facts_.width = korv::six_rn::HeaderWidth(header);
    facts_.height = korv::six_rn::HeaderHeight(header);
    facts_.layout = korv::six_rn::HeaderLayout(header);
    facts_.dataLength = facts_.fileSize - kHeaderSize;
    if (facts_.encoded()) facts_.records = facts_.dataLength / kRecordSize;
  }
  facts_.fault = LayoutFault(facts_);
  return true;
}

bool SixRnFile::ReadRecord(uint8_t (&record)[6]) {
  if (recordsRead_ == facts_.records) return false;
  if (chunkAt_ == chunk_.size()) {
    const uint64_t left = facts_.records - recordsRead_;
    // The last chunk is cut to what is left: 25000 records are read as 10922, 10922 and 3156.
    chunk_.resize(kRecordSize * size_t(std::min<uint64_t>(left, kChunkRecords)));
    // A file that shrank since it was measured ends the data early.
    chunk_.resize(std::fread(chunk_.data(), 1, chunk_.size(), file_) / kRecordSize * kRecordSize);
    chunkAt_ = 0;
    if (chunk_.empty()) return false;
  }
  std::memcpy(record, chunk_.data() + chunkAt_, kRecordSize);
  chunkAt_ += kRecordSize;
  ++recordsRead_;
  return true;
}

std::string SixRnFile::ReadLine(uint8_t* rgb) {
  const uint32_t width = facts_.width;
  if (facts_.plain()) {
    chunk_.resize(size_t(kPlainPixelSize) * width);
    if (std::fread(chunk_.data(), 1, chunk_.size(), file_) != chunk_.size()) {
      return "the data ends in line " + Number(line_);
    }
    // Only the first three of a pixel's four bytes are copied; with a null rgb the line is still
    // read, which moves the file on.
    for (uint32_t x = 0; rgb != nullptr && x < width; ++x) {
      std::memcpy(rgb + 3 * x, &chunk_[kPlainPixelSize * x], 3);
    }
    ++line_;
    return "";
  }
  // A run ends where its count says; the line ends where the counts make
  // the width, and a run reaching past it spoils the line.
  uint32_t filled = 0;
  while (filled < width) {
    uint8_t record[6];
    if (!ReadRecord(record)) {
      return "the data ends in line " + Number(line_) + " after " + Number(filled) + " of " +
             Number(width) + " pixels";
    }
    const korv::six_rn::Record run = korv::six_rn::ReadRecord(record);
    // Checked before any pixel is stored, so rgb needs just 3 x width bytes. At width 320 with 300
    // filled, a run of 30 is refused as adding up to 330.
    if (filled + run.count > width) {
      return "line " + Number(line_) + " adds up to " + Number(filled + run.count) + ", not " +
             Number(width);
    }
    for (uint32_t x = filled; rgb != nullptr && x < filled + run.count; ++x) {
      rgb[3 * x] = run.red;
      rgb[3 * x + 1] = run.green;
      rgb[3 * x + 2] = run.blue;
    }
    filled += run.count;
  }
  // Counted only after a whole line, so the faults above number lines from 0.
  ++line_;
  return "";
}

std::string SixRnFile::CheckEnd() const {
  // Plain data needs no check here, since Open compared its exact length.
  if (!facts_.encoded() || recordsRead_ == facts_.records) return "";
  return "data after the last line: " + Number(facts_.records - recordsRead_) + " records";
}

bool ExamineSixRn(const std::string& hostPath, SixRnFacts& facts, std::string& error) {
  SixRnFile file;
  if (!file.Open(hostPath, error)) return false;
  facts = file.facts();
  // True means the file could be examined, not that it is sound. Plain files are settled by their
  // length, so their pixels are not read.
  if (!facts.fault.empty() || !facts.encoded()) return true;
  for (uint32_t y = 0; y < facts.height && facts.fault.empty(); ++y) {
    facts.fault = file.ReadLine(nullptr);
  }
  // With a width or height of 0 no record is used, so any record in the file is reported here.
  if (facts.fault.empty()) facts.fault = file.CheckEnd();
  return true;
}

}  // namespace sixrntool
