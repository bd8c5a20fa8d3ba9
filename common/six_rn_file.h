// Reading a 6RN file for looking at it (info) and showing it (png), with the
// line boundaries imgconv's decoder finds: the run records are walked from
// the end of the data backwards, each line ending where its counts make
// the width, so whatever lies in front of the first line is not part of
// the picture. Every length is checked against the bytes really in the
// file, in 64 bits, so nothing a header claims is trusted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korv::six_rn {

// What a 6RN file says about itself, its first defect and what is odd.
struct SixRnFacts {
  uint64_t fileSize = 0;
  bool headerComplete = false;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t layout = 0;
  uint64_t dataLength = 0;
  uint64_t records = 0;  // encoded files: whole 6-byte records in the data
  std::string fault;     // empty for a file imgconv converts
  // Found by Index: data in front of the first line, and runs that add
  // nothing to their line. imgconv converts such files all the same.
  uint64_t unusedBytes = 0;
  uint64_t emptyRuns = 0;

  bool encoded() const;
  bool plain() const;
  // "N bytes in front of the first line, M runs of count 0", or "".
  std::string Oddities() const;
};

class SixRnFile {
 public:
  SixRnFile() = default;
  SixRnFile(const SixRnFile&) = delete;
  SixRnFile& operator=(const SixRnFile&) = delete;
  ~SixRnFile();

  // Opens a host file and reads its header; false with `error` set when it
  // cannot be read. Faults of the header, the layout and the data length
  // are in facts().fault.
  bool Open(const std::string& hostPath, std::string& error);
  // The same for a file already open for reading, which the reader takes
  // over (and closes); it must be a regular file.
  bool Open(std::FILE* file, std::string& error);
  const SixRnFacts& facts() const { return facts_; }

  // Finds where every line starts (the walk of imgconv's decoder); the
  // fault that stops it and the oddities go into facts(). False with
  // `error` set when the file cannot be read.
  bool Index(std::string& error);

  // After Index: the next line from the top as 3 bytes a pixel (red,
  // green, blue). Returns the fault that stops it (a file changed since
  // it was indexed), or "".
  std::string ReadLine(uint8_t* rgb);

 private:
  bool ReadAt(uint64_t dataOffset, uint8_t* bytes, size_t count);

  std::FILE* file_ = nullptr;
  SixRnFacts facts_;
  uint32_t line_ = 0;                // lines read so far
  std::vector<uint64_t> lineStart_;  // data offset of each line, and the end
  std::vector<uint8_t> chunk_;
};

// "N data bytes in front of the first line, M runs of count 0", or "".
std::string OdditiesText(uint64_t unusedBytes, uint64_t emptyRuns);

// Opens and indexes the file: the whole check of `info`.
bool ExamineSixRn(const std::string& hostPath, SixRnFacts& facts, std::string& error);

}  // namespace korv::six_rn
