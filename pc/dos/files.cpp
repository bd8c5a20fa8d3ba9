// DOS file handles over host file descriptors, with 32-bit positions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/internal.h"

namespace pc::dos {
namespace {

// Handles 0 to 4 belong to the standard devices on DOS, so files start at 5.
constexpr Handle kFirstFileHandle = 5;
constexpr uint32_t kLargestPosition = 0xFFFFFFFF;

constexpr int64_t kUnknownPosition = -1;

// An open handle. Its position is kept beside the descriptor so that a
// write need not ask for it; handles made from one lent descriptor share
// their position with each other, so a move of one makes the others ask.
struct OpenFile {
  int fd = -1;  // -1 = free
  int lentFrom = -1;
  int64_t position = kUnknownPosition;
  bool regular = false;  // as the open found it: a descriptor's kind never changes
  bool kindKnown = false;
};

std::vector<OpenFile>& OpenFiles() {  // index = handle - kFirstFileHandle
  static std::vector<OpenFile> files;
  return files;
}

OpenFile* Find(Handle handle) {
  std::vector<OpenFile>& table = OpenFiles();
  if (handle < kFirstFileHandle || handle - kFirstFileHandle >= static_cast<int>(table.size())) {
    return nullptr;
  }
  OpenFile& file = table[handle - kFirstFileHandle];
  return file.fd < 0 ? nullptr : &file;
}

// Records where `file` now is; a handle sharing its position no longer knows its own.
void Moved(OpenFile& file, int64_t position) {
  file.position = position;
  if (file.lentFrom < 0) return;
  for (OpenFile& other : OpenFiles()) {
    if (&other != &file && other.lentFrom == file.lentFrom) other.position = kUnknownPosition;
  }
}

Handle AddFile(const OpenFile& added) {
  std::vector<OpenFile>& table = OpenFiles();
  Handle handle = static_cast<Handle>(table.size()) + kFirstFileHandle;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].fd < 0) {
      handle = static_cast<Handle>(i) + kFirstFileHandle;
      break;
    }
  }
  if (handle - kFirstFileHandle == static_cast<int>(table.size())) table.emplace_back();
  OpenFile& file = table[handle - kFirstFileHandle];
  file = added;
  Moved(file, added.position);
  return handle;
}

// The descriptors lent under a name, by name.
std::vector<std::pair<std::string, int>>& Loans() {
  static std::vector<std::pair<std::string, int>> loans;
  return loans;
}

int LentDescriptor(std::string_view name) {
  for (const auto& [lentName, fd] : Loans()) {
    if (lentName == name) return fd;
  }
  return -1;
}

int OpenLent(int lent, bool empty, Handle& handle) {
  const int fd = fcntl(lent, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return DosErrorFromErrno(errno, "");
  // An empty file is not truncated again: on some file systems (ext4) a
  // truncation to nothing marks the file to be written back at its close,
  // which the program would then wait for.
  struct stat info;
  const bool kindKnown = fstat(fd, &info) == 0;
  const bool regular = kindKnown && S_ISREG(info.st_mode);
  if (regular &&
      ((empty && info.st_size != 0 && ftruncate(fd, 0) != 0) || lseek(fd, 0, SEEK_SET) != 0)) {
    const int cause = errno;
    close(fd);
    return DosErrorFromErrno(cause, "");
  }
  handle = AddFile({fd, lent, regular ? 0 : kUnknownPosition, regular, kindKnown});
  return kOk;
}

int OpenHost(std::string_view dosPath, int flags, Handle& handle) {
  if (int lent = LentDescriptor(dosPath); lent >= 0) {
    return OpenLent(lent, (flags & O_TRUNC) != 0, handle);
  }
  std::string path;
  if (int status = HostPath(dosPath, path); status != kOk) return status;
  // A file opened to be read must be a regular file: a FIFO would hold the
  // open up (hence O_NONBLOCK) and a device never end.
  bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
  int fd = open(path.c_str(), flags | O_CLOEXEC | (readOnly ? O_NONBLOCK : 0), 0666);
  if (fd < 0) return DosErrorFromErrno(errno, path);
  struct stat info;
  // Linux opens directories for reading; DOS refuses them.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || (readOnly && !S_ISREG(info.st_mode))) {
    close(fd);
    return kAccessDenied;
  }
  if (readOnly) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const bool regular = S_ISREG(info.st_mode);
  handle = AddFile({fd, -1, regular ? 0 : kUnknownPosition, regular, true});
  return kOk;
}

}  // namespace

int Open(std::string_view dosPath, Access access, Handle& handle) {
  int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  return OpenHost(dosPath, flags, handle);
}

int Create(std::string_view dosPath, Handle& handle) {
  return OpenHost(dosPath, O_RDWR | O_CREAT | O_TRUNC, handle);
}

int Read(Handle handle, void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  OpenFile* file = Find(handle);
  if (file == nullptr) return kInvalidHandle;
  auto* bytes = static_cast<char*>(buffer);
  int status = kOk;
  while (bytesRead < count) {
    ssize_t got = read(file->fd, bytes + bytesRead, count - bytesRead);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      status = errno == EBADF ? kAccessDenied : kDiskReadError;  // opened write-only
      break;
    }
    if (got == 0) break;  // end of file: a short count, as on DOS
    bytesRead += static_cast<uint32_t>(got);
  }
  Moved(*file, file->position < 0 ? kUnknownPosition : file->position + bytesRead);
  return status;
}

int Write(Handle handle, const void* buffer, uint32_t count, uint32_t& bytesWritten) {
  bytesWritten = 0;
  OpenFile* file = Find(handle);
  if (file == nullptr) return kInvalidHandle;
  const int64_t position =
      file->position >= 0 ? file->position : int64_t(lseek(file->fd, 0, SEEK_CUR));
  if (position >= 0 && static_cast<uint64_t>(position) + count > kLargestPosition) {
    return kDiskWriteError;  // a DOS file ends at 4 GB
  }
  const auto* bytes = static_cast<const char*>(buffer);
  int status = kOk;
  while (bytesWritten < count) {
    ssize_t put = write(file->fd, bytes + bytesWritten, count - bytesWritten);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      status = errno == EBADF ? kAccessDenied : kDiskWriteError;  // opened read-only
      break;
    }
    bytesWritten += static_cast<uint32_t>(put);
  }
  Moved(*file, position < 0 ? kUnknownPosition : position + bytesWritten);
  return status;
}

int Seek(Handle handle, int32_t offset, SeekFrom from, uint32_t& position) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return kInvalidHandle;
  const int fd = file->fd;
  off_t origin = 0;
  if (from == SeekFrom::kCurrent) {
    origin = file->position >= 0 ? off_t(file->position) : lseek(fd, 0, SEEK_CUR);
  }
  if (from == SeekFrom::kEnd) origin = lseek(fd, 0, SEEK_END);
  if (origin < 0) return kAccessDenied;
  int64_t target = static_cast<int64_t>(origin) + offset;
  if (target < 0 || target > kLargestPosition) return kSeekError;
  if (target == file->position) {  // already there
    position = static_cast<uint32_t>(target);
    return kOk;
  }
  if (lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    Moved(*file, kUnknownPosition);
    return kSeekError;
  }
  Moved(*file, target);
  position = static_cast<uint32_t>(target);
  return kOk;
}

int FileSize(Handle handle, uint32_t& size) {
  const OpenFile* file = Find(handle);
  if (file == nullptr) return kInvalidHandle;
  struct stat info;
  if (fstat(file->fd, &info) != 0) return kAccessDenied;
  size = info.st_size > kLargestPosition ? kLargestPosition : static_cast<uint32_t>(info.st_size);
  return kOk;
}

int Close(Handle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return kInvalidHandle;
  const int fd = file->fd;
  *file = OpenFile{};
  // The descriptor is gone whatever close says; a failure means lost data.
  return close(fd) == 0 ? kOk : kDiskWriteError;
}

int IsDevice(Handle handle, bool& device) {
  const OpenFile* file = Find(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->kindKnown) {
    device = !file->regular;
    return kOk;
  }
  struct stat info;
  if (fstat(file->fd, &info) != 0) return kAccessDenied;
  device = !S_ISREG(info.st_mode);
  return kOk;
}

bool IsLent(std::string_view dosPath) {
  return LentDescriptor(dosPath) >= 0;
}

HostFileLoan::HostFileLoan(std::string name, int fd) : name_(std::move(name)) {
  Loans().emplace_back(name_, fd);
}

HostFileLoan::~HostFileLoan() {
  std::vector<std::pair<std::string, int>>& loans = Loans();
  for (auto at = loans.begin(); at != loans.end(); ++at) {
    if (at->first == name_) {
      loans.erase(at);
      return;
    }
  }
}

int Delete(std::string_view dosPath) {
  if (LentDescriptor(dosPath) >= 0) return kAccessDenied;
  std::string path;
  if (int status = HostPath(dosPath, path); status != kOk) return status;
  // Only files (or a link, which goes itself) are deleted: a folder, a
  // device or a FIFO is refused as DOS refuses to delete a device.
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return kAccessDenied;
  }
  if (unlink(path.c_str()) != 0) return DosErrorFromErrno(errno, path);
  return kOk;
}

}  // namespace pc::dos
