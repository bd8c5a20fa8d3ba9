// Where a picture's bytes come from: memory, a file descriptor, or read and
// seek callbacks. Every source answers reads at any offset; one that cannot
// seek (a pipe, callbacks without a seek) is gathered into memory first, up
// to a limit, so that nothing is read twice from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/expected.h"

namespace korv::codec {

class Source {
 public:
  virtual ~Source() = default;
  // The bytes there were when the source was opened.
  virtual uint64_t Size() const = 0;
  // Up to `count` bytes at `offset`; fewer only where the source ends
  // (or ended since it was measured).
  virtual Expected<size_t> ReadAt(uint64_t offset, uint8_t* bytes, size_t count) = 0;
  // Whether ReadAt may be called from several threads at once: memory and
  // a regular file's descriptor may, a caller's callbacks may not.
  virtual bool ConcurrentReads() const { return false; }
};

// Reads exactly `count` bytes at `offset`: false when fewer are there.
Expected<bool> ReadWhole(Source& source, uint64_t offset, uint8_t* bytes, size_t count);

// Bytes the caller keeps alive for as long as the source is used.
std::unique_ptr<Source> MemorySource(const uint8_t* bytes, size_t size);
// Bytes the source owns.
std::unique_ptr<Source> OwnedMemorySource(std::vector<uint8_t> bytes);

// Reading from the start, then sequentially: up to `count` bytes, 0 at the
// end; an Error when the input cannot be read.
using ReadFunction = std::function<Expected<size_t>(uint8_t* bytes, size_t count)>;
// Moving to `offset` from the start for the next read.
using SeekFunction = std::function<Status(uint64_t offset)>;

// Everything a sequential reader gives, at most `limit` bytes (more is a
// kTooLarge error, nothing beyond the limit is kept).
Expected<std::unique_ptr<Source>> GatherSource(const ReadFunction& read, uint64_t limit);

// Callbacks that can seek, of an input `size` bytes long; without a seek
// (or a size), the input is gathered up to `limit`.
Expected<std::unique_ptr<Source>> CallbackSource(ReadFunction read, SeekFunction seek,
                                                 const uint64_t* size, uint64_t limit);

#if defined(__unix__) || defined(__APPLE__)
// A descriptor open for reading, borrowed: a regular file is read where it
// is (pread, its size taken now); anything else is read to its end and
// gathered up to `limit`.
Expected<std::unique_ptr<Source>> DescriptorSource(int fd, uint64_t limit);
#endif

}  // namespace korv::codec
