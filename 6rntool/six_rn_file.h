// Reading a 6RN file from the top line down, for looking at it (info) and
// showing it (png). Every length is checked against the bytes really in the
// file, in 64 bits, so nothing a header claims is trusted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sixrntool {

// What a 6RN file says about itself, and its first defect.
struct SixRnFacts {
  uint64_t fileSize = 0;
  bool headerComplete = false;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t layout = 0;
  uint64_t dataLength = 0;
  uint64_t records = 0;  // encoded files: whole 6-byte records in the data
  std::string fault;     // empty for a sound file

  bool encoded() const;
  bool plain() const;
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
  const SixRnFacts& facts() const { return facts_; }

  // The next line as 3 bytes a pixel (red, green, blue), or only walked
  // when `rgb` is null. Returns the fault that stops it, or "".
  std::string ReadLine(uint8_t* rgb);
  // After the last line: the fault of data left over, or "".
  std::string CheckEnd() const;

 private:
  bool ReadRecord(uint8_t (&record)[6]);

  std::FILE* file_ = nullptr;
  SixRnFacts facts_;
  uint32_t line_ = 0;  // lines read so far
  uint64_t recordsRead_ = 0;
  std::vector<uint8_t> chunk_;  // a plain line, or encoded data read ahead
  size_t chunkAt_ = 0;
};

// Opens the file and walks every line: the whole check of `info`.
bool ExamineSixRn(const std::string& hostPath, SixRnFacts& facts, std::string& error);

}  // namespace sixrntool
