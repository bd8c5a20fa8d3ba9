#include "6rntool/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "6rntool/png_jpeg.h"
#include "6rntool/run.h"
#include "6rntool/terminal_ui.h"
#include "base/tga_header.h"
#include "codec/six_rn.h"
#include "common/unnamed_file.h"

namespace sixrntool {
namespace {

// No input a verb takes is longer than this: a 6RN of 65535 x 65535 plain
// pixels. Standard input beyond it (an endless pipe) is refused.
constexpr uint64_t kLongestInput =
    korv::six_rn::kHeaderSize + uint64_t(korv::six_rn::kPlainPixelSize) * 65535 * 65535;

// The bytes of a stream's start that JudgeStreamStart needs at most.
constexpr size_t kJudgedBytes = korv::six_rn::kLayoutOffset + 1;

// Why `path` could not be opened, in the words the tool has always used.
std::string OpenFailure(int cause, const std::string& path) {
  switch (cause) {
    case ENOENT: {
      const size_t slash = path.rfind('/');
      struct stat folder;
      const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
      const bool inFolder = slash == std::string::npos ||
                            (stat(parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode));
      return inFolder ? "file not found" : "path not found";
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return "path not found";
    case EACCES:
    case EPERM:
      return "access denied";
    default:
      return std::strerror(cause);
  }
}

// A TGA header of a type and depth one of the TGA readers takes: colour
// mapped, true colour or grey, plain or run-length, 8 to 32 bits.
bool PlausibleTga(const uint8_t* bytes) {
  uint8_t header[korv::tga::kHeaderSize];
  std::memcpy(header, bytes, sizeof header);
  const korv::tga::Header h = korv::tga::DecodeHeader(header);
  const uint8_t kind = h.imageType & ~korv::tga::kRunLength;
  const bool knownKind = kind >= korv::tga::kColourMapped && kind <= korv::tga::kGrey;
  const uint8_t d = h.pixelDepth;
  return knownKind && h.colourMapType <= 1 && (d == 8 || d == 15 || d == 16 || d == 24 || d == 32);
}

std::string NotReadText(InputKind kind, const uint8_t* start) {
  if (kind == InputKind::kPicture) return "not a TGA, PNG or JPEG picture";
  return "not a 6RN picture (layout " + std::to_string(start[korv::six_rn::kLayoutOffset]) +
         " at byte " + std::to_string(korv::six_rn::kLayoutOffset) + ", only 2 or 11)";
}

// Standard input copied, from where it stands, to an unnamed file in the
// temporary folder: the TGA and 6RN readers start from the end of their
// file, and reach it by name. Its first bytes are judged as they come, so
// a stream the verb never reads is refused at once, not copied for ever.
bool SpoolStandardInput(InputKind kind, Descriptor& input) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  const int fd = korv::OpenUnnamedFile(folder);
  if (fd < 0) {
    Complain("-",
             "no temporary file for standard input in " + folder + ": " + std::strerror(errno));
    return false;
  }
  input.Take(fd);
  std::vector<uint8_t> chunk(1 << 20);
  uint8_t start[kJudgedBytes];
  size_t startLength = 0;
  StreamStart judged = StreamStart::kUnknown;
  uint64_t copied = 0;
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      Complain("-", std::string("cannot be read: ") + std::strerror(errno));
      return false;
    }
    if (got == 0) break;
    if (judged == StreamStart::kUnknown) {
      const size_t n = std::min(size_t(got), kJudgedBytes - startLength);
      std::memcpy(start + startLength, chunk.data(), n);
      startLength += n;
      judged = JudgeStreamStart(kind, start, startLength);
      if (judged == StreamStart::kRefused) {
        Complain("-", NotReadText(kind, start));
        return false;
      }
    }
    copied += uint64_t(got);
    if (copied > kLongestInput) {
      Complain("-", "longer than any picture 6rntool reads");
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(fd, chunk.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        Complain("-", "cannot be kept in " + folder + ": " + WriteFailure(errno));
        return false;
      }
      done += put;
    }
  }
  return lseek(fd, 0, SEEK_SET) == 0;
}

// Standard input as an input: a file given by the shell is read where it
// is when it can be opened again from its start, and copied as a pipe is
// otherwise (the shell or a program before this one read part of it, or
// the file cannot be opened again by this program); a device (a terminal,
// /dev/zero) is refused as a named one is.
bool OpenStandardInput(InputKind kind, Descriptor& input) {
  struct stat info;
  if (fstat(STDIN_FILENO, &info) != 0) {
    Complain("-", std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return SpoolStandardInput(kind, input);
  if (!S_ISREG(info.st_mode)) {
    Complain("-", "not a regular file");
    return false;
  }
  if (lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
    // Opened again, the file has a position of its own that the readers
    // may move as they like.
    const int fd =
        open(("/proc/self/fd/" + std::to_string(STDIN_FILENO)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      input.Take(fd);
      return true;
    }
  }
  return SpoolStandardInput(kind, input);
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

const struct stat* Descriptor::Stat() {
  if (!statKnown_ && fstat(fd_, &stat_) == 0) statKnown_ = true;
  return statKnown_ ? &stat_ : nullptr;
}

StreamStart JudgeStreamStart(InputKind kind, const uint8_t* bytes, size_t count) {
  if (kind == InputKind::kSixRn) {
    if (count <= korv::six_rn::kLayoutOffset) return StreamStart::kUnknown;
    const uint8_t layout = bytes[korv::six_rn::kLayoutOffset];
    const bool known = layout == korv::six_rn::kPlain || layout == korv::six_rn::kEncoded;
    return known ? StreamStart::kPlausible : StreamStart::kRefused;
  }
  if (LooksLikePng(bytes, count) || LooksLikeJpeg(bytes, count)) return StreamStart::kPlausible;
  if (count < korv::tga::kHeaderSize) return StreamStart::kUnknown;
  return PlausibleTga(bytes) ? StreamStart::kPlausible : StreamStart::kRefused;
}

bool NamesAFile(const std::string& path) {
  if (path.empty() || path.back() != '/') return true;
  Complain(path, "ends in '/': name a file, not a folder");
  return false;
}

// A FIFO would hold the reads up, a device never end.
bool OpenInput(const std::string& path, InputKind kind, Descriptor& input) {
  if (path == "-") return OpenStandardInput(kind, input);
  if (!NamesAFile(path)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Complain(path, OpenFailure(errno, path));
    return false;
  }
  input.Take(fd);
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    Complain(path, "access denied");
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    Complain(path, "not a regular file");
    return false;
  }
  input.Known(info);
  fcntl(fd, F_SETFL, 0);  // O_NONBLOCK was its one status flag
  return true;
}

}  // namespace sixrntool
