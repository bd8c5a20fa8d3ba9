// The inputs of 6rntool: a file the user named, or standard input ("-"),
// opened so that the readers and the converters can reach it by name.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sixrntool {

// A descriptor the tool opened, closed with it.
class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
  void Take(int fd) {
    fd_ = fd;
    statKnown_ = false;
  }
  int get() const { return fd_; }
  // What fstat says of the file, asked once: the opening that already asked
  // hands its answer in. Null when fstat fails.
  const struct stat* Stat();
  void Known(const struct stat& info) {
    stat_ = info;
    statKnown_ = true;
  }
  // A name that opens the same file again, with a position of its own,
  // whatever became of the name it was opened by.
  std::string ReopenPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
  struct stat stat_ = {};
  bool statKnown_ = false;
};

// What a verb reads: encode a TGA, PNG or JPEG picture, the others a 6RN.
enum class InputKind { kPicture, kSixRn };

// File names are host paths, taken exactly as given; one ending in '/'
// names a folder, whatever the part before it is: refused, said.
bool NamesAFile(const std::string& path);

// Opens an input, which must be a readable regular file; "-" is standard
// input. False once the refusal is said.
bool OpenInput(const std::string& path, InputKind kind, Descriptor& input);

// What the first `count` bytes of a stream say about it as an input of
// `kind`: not yet known (too few bytes), one the verb may read, or one it
// never reads.
enum class StreamStart { kUnknown, kPlausible, kRefused };
StreamStart JudgeStreamStart(InputKind kind, const uint8_t* bytes, size_t count);

}  // namespace sixrntool
