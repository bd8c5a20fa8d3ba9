/*
 * Gives pictures' bytes at any offset, whatever they come from. Memory is copied from directly,
 * seekable callbacks are moved and then read, and a regular file is read by position. Input that
 * cannot seek goes through GatherSource, which reads it to its end and hands the bytes to a source
 * that owns them. A ReadAt that meets the end returns a short count rather than an error, and
 * ReadWhole turns that count into yes or no.
 */
#include "codec/source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "codec/errors.h"
#include "codec/picture.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korv::codec {
namespace {

constexpr size_t kGatherStep = 1 << 16;

class Memory : public Source {
 public:
  Memory(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ConcurrentReads() const override { return true; }
  // The offset is compared with the size first, so the subtraction below cannot wrap. Of 100
  // bytes, 20 asked for at offset 90 give 10.
  Expected<size_t> ReadAt(uint64_t offset, uint8_t* bytes, size_t count) override {
    // A read of nothing may come with no buffer at all (a row of no pixels).
    if (offset >= size_ || count == 0) return size_t(0);
    const size_t n = size_t(std::min<uint64_t>(count, size_ - offset));
    std::memcpy(bytes, bytes_ + offset, n);
    return n;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
};

class Owned : public Memory {
 public:
  // The base is built before the member, so it takes the pointer and size while the vector still
  // has them; the move comes after.
  explicit Owned(std::vector<uint8_t>&& bytes)
      : Memory(bytes.data(), bytes.size()), bytes_(std::move(bytes)) {}

 private:
  std::vector<uint8_t> bytes_;  // moved, so the pointer Memory holds stays good
};

// The callbacks share one position, moved by each seek and read, so ConcurrentReads keeps its
// default of false.
class Seekable : public Source {
 public:
  Seekable(ReadFunction read, SeekFunction seek, uint64_t size)
      : read_(std::move(read)), seek_(std::move(seek)), size_(size) {}
  uint64_t Size() const override { return size_; }
  Expected<size_t> ReadAt(uint64_t offset, uint8_t* bytes, size_t count) override {
    // Each call seeks anew, since the last one left the position wherever its reading stopped.
    KORV_TRY(seek_(offset));
    size_t got = 0;
    while (got < count) {
      Expected<size_t> n = read_(bytes + got, count - got);
      if (!n) return n.GetError();
      if (*n == 0) break;
      // A callback that reports more than it was asked for is cut to the request, so `got` never
      // passes `count` and the next request cannot wrap.
      got += std::min(*n, count - got);
    }
    return got;
  }

 private:
  ReadFunction read_;
  SeekFunction seek_;
  uint64_t size_;
};

}  // namespace

Expected<bool> ReadWhole(Source& source, uint64_t offset, uint8_t* bytes, size_t count) {
  Expected<size_t> got = source.ReadAt(offset, bytes, count);
  if (!got) return got.GetError();
  return *got == count;
}

std::unique_ptr<Source> MemorySource(const uint8_t* bytes, size_t size) {
  return std::make_unique<Memory>(bytes, size);
}

std::unique_ptr<Source> OwnedMemorySource(std::vector<uint8_t> bytes) {
  return std::make_unique<Owned>(std::move(bytes));
}

// Each pass grows the vector by a step, reads into the new part and cuts it back to what arrived;
// a read of 0 ends the loop.
Expected<std::unique_ptr<Source>> GatherSource(const ReadFunction& read, uint64_t limit) {
  std::vector<uint8_t> bytes;
  for (;;) {
    if (bytes.size() > limit) {
      return Fail(ErrorCode::kTooLarge,
                  "the input is larger than " + Number(limit) + " bytes, the most gathered");
    }
    // One byte beyond the limit tells an input of exactly the limit from a larger one.
    const uint64_t room = limit - bytes.size();
    // With a limit of 10 the first step is 11: an input of 10 bytes leaves room 0 and a step of 1,
    // which reads the end, while an eleventh byte makes the check above fail. The one is added
    // only below kGatherStep, so it cannot overflow.
    const size_t step = room < kGatherStep ? size_t(room) + 1 : kGatherStep;
    const size_t had = bytes.size();
    bytes.resize(had + step);
    Expected<size_t> n = read(bytes.data() + had, step);
    if (!n) return n.GetError();
    bytes.resize(had + std::min(*n, step));
    if (*n == 0) break;
  }
  bytes.shrink_to_fit();
  return OwnedMemorySource(std::move(bytes));
}

Expected<std::unique_ptr<Source>> CallbackSource(ReadFunction read, SeekFunction seek,
                                                 const uint64_t* size, uint64_t limit) {
  if (!read) return Fail(ErrorCode::kArgument, "no read function");
  // The limit bounds gathering only; an input that can seek is not held to it.
  if (!seek || size == nullptr) return GatherSource(read, limit);
  return std::unique_ptr<Source>(
      std::make_unique<Seekable>(std::move(read), std::move(seek), *size));
}

#if defined(__unix__) || defined(__APPLE__)
namespace {

Error ReadError(int error) {
  return Fail(ErrorCode::kRead, "cannot be read: " + std::generic_category().message(error));
}

// pread takes its offset as an argument and leaves the descriptor's own position alone, so threads
// do not disturb one another. The descriptor is not closed here.
class Descriptor : public Source {
 public:
  Descriptor(int fd, uint64_t size) : fd_(fd), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ConcurrentReads() const override { return true; }
  Expected<size_t> ReadAt(uint64_t offset, uint8_t* bytes, size_t count) override {
    size_t got = 0;
    while (got < count) {
      const ssize_t n = pread(fd_, bytes + got, count - got, off_t(offset + got));
      // A signal that interrupts the read is no failure: the same request is made again, with the
      // bytes got so far kept.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ReadError(errno);
      if (n == 0) break;
      got += size_t(n);
    }
    return got;
  }

 private:
  int fd_;
  uint64_t size_;
};

}  // namespace

Expected<std::unique_ptr<Source>> DescriptorSource(int fd, uint64_t limit) {
  struct stat info;
  if (fstat(fd, &info) != 0) return ReadError(errno);
  if (S_ISREG(info.st_mode)) {
    return std::unique_ptr<Source>(std::make_unique<Descriptor>(fd, uint64_t(info.st_size)));
  }
  // The function is used only until GatherSource returns, so the finished source no longer needs
  // the descriptor.
  return GatherSource(
      [fd](uint8_t* bytes, size_t count) -> Expected<size_t> {
        for (;;) {
          const ssize_t n = read(fd, bytes, count);
          if (n >= 0) return size_t(n);
          if (errno != EINTR) return ReadError(errno);
        }
      },
      limit);
}
#endif

}  // namespace korv::codec
