// Where a written picture's bytes go: memory, a file descriptor, or write
// (and seek) callbacks. Write puts bytes behind the furthest byte written
// so far; a sink that can seek also takes bytes at a position (a
// bottom-first TGA is written so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/expected.h"

namespace korv::codec {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual Status Write(const uint8_t* bytes, size_t count) = 0;
  virtual bool CanSeek() const { return false; }
  // `count` bytes at `offset` from the start of the output.
  virtual Status WriteAt(uint64_t offset, const uint8_t* bytes, size_t count);
};

// Collects the output; bytes() is what has been written.
class MemorySink : public Sink {
 public:
  Status Write(const uint8_t* bytes, size_t count) override;
  bool CanSeek() const override { return true; }
  Status WriteAt(uint64_t offset, const uint8_t* bytes, size_t count) override;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;  // a write goes on at their end
};

// Writes all of `count` bytes or fails.
using WriteFunction = std::function<Status(const uint8_t* bytes, size_t count)>;
using SeekFunction = std::function<Status(uint64_t offset)>;
// Without a seek, the sink takes bytes in order only.
std::unique_ptr<Sink> CallbackSink(WriteFunction write, SeekFunction seek);

#if defined(__unix__) || defined(__APPLE__)
// A descriptor open for writing, borrowed; it can seek when lseek works on it.
std::unique_ptr<Sink> DescriptorSink(int fd);
#endif

}  // namespace korv::codec
