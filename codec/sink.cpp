/*
 * Carries output bytes to a growing vector, to caller-supplied functions or to a descriptor. The
 * descriptor form only builds a write and a seek function and hands them to the callback form,
 * which tracks the furthest byte written so that appends and writes at a position can be mixed.
 */
#include "codec/sink.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "codec/errors.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace korv::codec {
namespace {

class Callbacks : public Sink {
 public:
  Callbacks(WriteFunction write, SeekFunction seek)
      : write_(std::move(write)), seek_(std::move(seek)) {}
  Status Write(const uint8_t* bytes, size_t count) override {
    if (count == 0) return {};
    // Only a write at a position moves the target away from the end, so plain appends never seek.
    // After 100 bytes and a WriteAt of 10 at 20, the target stands at 30 and this returns it to
    // 100.
    if (sought_) {
      KORV_TRY(seek_(end_));
      sought_ = false;
    }
    KORV_TRY(write_(bytes, count));
    end_ += count;
    return {};
  }
  bool CanSeek() const override { return bool(seek_); }
  Status WriteAt(uint64_t offset, const uint8_t* bytes, size_t count) override {
    if (!seek_) return Sink::WriteAt(offset, bytes, count);
    KORV_TRY(seek_(offset));
    KORV_TRY(write_(bytes, count));
    sought_ = true;
    // Rewriting earlier bytes leaves the end alone; only a write reaching past it moves it.
    if (offset + count > end_) end_ = offset + count;
    return {};
  }

 private:
  WriteFunction write_;
  SeekFunction seek_;
  uint64_t end_ = 0;     // where the next Write goes
  bool sought_ = false;  // the last write was elsewhere
};

}  // namespace

Status Sink::WriteAt(uint64_t, const uint8_t*, size_t) {
  return Fail(ErrorCode::kArgument, "the output cannot seek");
}

Status MemorySink::Write(const uint8_t* bytes, size_t count) {
  return WriteAt(bytes_.size(), bytes, count);
}

Status MemorySink::WriteAt(uint64_t offset, const uint8_t* bytes, size_t count) {
  // A gap is filled with zeros: 4 bytes at offset 10 of a 6-byte output make 14, with 6 to 9 zero.
  if (offset + count > bytes_.size()) bytes_.resize(size_t(offset + count));
  if (count > 0) std::memcpy(bytes_.data() + offset, bytes, count);
  return {};
}

std::unique_ptr<Sink> CallbackSink(WriteFunction write, SeekFunction seek) {
  return std::make_unique<Callbacks>(std::move(write), std::move(seek));
}

#if defined(__unix__) || defined(__APPLE__)
namespace {

Error WriteError(int error) {
  return Fail(ErrorCode::kWrite, "cannot be written: " + std::generic_category().message(error));
}

Status WriteAll(int fd, const uint8_t* bytes, size_t count) {
  // write may take fewer bytes than asked, so the rest is offered again; an interrupted call is
  // simply repeated.
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return WriteError(errno);
    bytes += n;
    count -= size_t(n);
  }
  return {};
}

}  // namespace

std::unique_ptr<Sink> DescriptorSink(int fd) {
  // Moves nothing: it asks for the current position, and fails on a pipe, which leaves `seek`
  // empty. Offsets count from here, so with a start of 512, offset 100 is byte 612.
  const off_t start = lseek(fd, 0, SEEK_CUR);
  SeekFunction seek;
  if (start >= 0) {
    seek = [fd, start](uint64_t offset) -> Status {
      if (lseek(fd, start + off_t(offset), SEEK_SET) < 0) return WriteError(errno);
      return {};
    };
  }
  return CallbackSink(
      [fd](const uint8_t* bytes, size_t count) { return WriteAll(fd, bytes, count); },
      std::move(seek));
}
#endif

}  // namespace korv::codec
