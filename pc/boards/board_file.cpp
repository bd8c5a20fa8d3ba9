#include "pc/boards/board_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

namespace pc::boards {
namespace {

constexpr int kLockPollMs = 20;

// The mapped board files, for the bus-error handler: a page of a mapping
// whose file was shortened under the program is a bus error on access.
// The handler may only call async-signal-safe functions, so the ranges
// live in a fixed table.
struct Guard {
  volatile sig_atomic_t used;
  uintptr_t start, end;
  const BoardFile* file;
};
constexpr int kMostGuarded = 32;  // far more boards than a machine's I/O space takes
Guard guards[kMostGuarded];
uintptr_t pageSize = 0;
volatile sig_atomic_t anyLost = 0;
const BoardFile* firstLost = nullptr;
struct sigaction beforeGuards;

void OnBusError(int signalNumber, siginfo_t* info, void*) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (Guard& guard : guards) {
    if (!guard.used || address < guard.start || address >= guard.end) continue;
    // Memory of the program's own takes the lost pages' place, so the
    // access in progress goes on; the bus stops the program after it.
    const uintptr_t page = address & ~(pageSize - 1);
    if (mmap(reinterpret_cast<void*>(page), guard.end - page, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
      break;
    }
    if (!anyLost) firstLost = guard.file;
    anyLost = 1;
    return;
  }
  // Not a board's: the bus error it always was.
  sigaction(signalNumber, &beforeGuards, nullptr);
}

void GuardMapping(const BoardFile* file, void* map, size_t size) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
    struct sigaction guard = {};
    guard.sa_sigaction = OnBusError;
    guard.sa_flags = SA_SIGINFO;
    sigemptyset(&guard.sa_mask);
    sigaction(SIGBUS, &guard, &beforeGuards);
  }
  for (Guard& slot : guards) {
    if (slot.used) continue;
    slot.start = reinterpret_cast<uintptr_t>(map);
    slot.end = slot.start + size;
    slot.file = file;
    slot.used = 1;
    return;
  }
}

void UnguardMapping(const BoardFile* file) {
  for (Guard& slot : guards) {
    if (slot.used && slot.file == file) slot.used = 0;
  }
  if (firstLost == file) {
    firstLost = nullptr;
    anyLost = 0;
  }
}

korv::Error SystemError(const std::string& path, const char* what) {
  return korv::Error{path + ": " + what + " (" + std::strerror(errno) + ")"};
}

korv::Status CheckRegular(int fd, const std::string& path) {
  struct stat info;
  if (fstat(fd, &info) != 0) return SystemError(path, "cannot examine");
  if (!S_ISREG(info.st_mode)) {
    return korv::Error{path + ": not a regular file (a device, a FIFO or a folder); left alone"};
  }
  return {};
}

korv::Status LockExclusive(int fd, const std::string& path, int waitMs) {
  for (int waited = 0;; waited += kLockPollMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
    if (errno != EWOULDBLOCK && errno != EINTR) return SystemError(path, "cannot lock");
    if (waited >= waitMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
  }
  return korv::Error{path + ": in use by another program; try again when it has ended"};
}

}  // namespace

korv::Status ClaimExclusive(int fd, const std::string& path, int waitMs) {
  KORV_TRY(CheckRegular(fd, path));
  return LockExclusive(fd, path, waitMs);
}

std::string LostMessage(const std::string& path) {
  return path + ": board file shortened, replaced or removed while in use; `plyxa-sim reset` " +
         "makes the board anew";
}

korv::Status CheckNoBoardFileLost() {
  if (!anyLost) return {};
  return korv::Error{LostMessage(firstLost->Path())};
}

bool BoardFile::StillMapped() const {
  // The file the program holds must still be the one the path names, and as
  // long as it was.
  struct stat held, named;
  return fstat(fd_, &held) == 0 && held.st_nlink > 0 && uint64_t(held.st_size) == size_ &&
         stat(absolutePath_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

BoardFile::BoardFile(std::string path, int fd, void* map, size_t size)
    : path_(std::move(path)), fd_(fd), map_(map), size_(size) {
  std::error_code ignored;
  absolutePath_ = std::filesystem::absolute(path_, ignored).string();
  GuardMapping(this, map_, size_);
}

BoardFile::~BoardFile() {
  UnguardMapping(this);
  munmap(map_, size_);
  close(fd_);  // lets go of the lock too
}

korv::Expected<std::unique_ptr<BoardFile>> BoardFile::Create(const std::string& path,
                                                             const BoardKind& kind,
                                                             int lockWaitMs) {
  // A name of ours beside the machine file: a link or a device of that name
  // is not ours to replace.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return SystemError(path, "cannot create board file");
  if (korv::Status claimed = ClaimExclusive(fd, path, lockWaitMs); !claimed) {
    close(fd);
    return claimed.GetError();
  }
  size_t size = sizeof(BoardFileHeader) + kind.stateSize;
  // Truncating to zero first clears whatever a stale file held. The space is
  // reserved before the file is mapped: a page the disk has no room for
  // would otherwise end the program with a bus error on its first write.
  int reserved = ftruncate(fd, 0) != 0 ? errno : posix_fallocate(fd, 0, off_t(size));
  if (reserved != 0) {
    errno = reserved;
    korv::Error noRoom =
        SystemError(path, ("no room for a " + std::to_string(size) + "-byte board file").c_str());
    unlink(path.c_str());
    close(fd);
    return noRoom;
  }
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    korv::Error unmapped = SystemError(path, "cannot map board file");
    unlink(path.c_str());
    close(fd);
    return unmapped;
  }
  BoardFileHeader header{};
  std::memcpy(header.magic, kBoardFileMagic, sizeof header.magic);
  header.kind = kind.code;
  header.version = kind.version;
  header.size = kind.stateSize;
  std::memcpy(map, &header, sizeof header);
  return std::unique_ptr<BoardFile>(new BoardFile(path, fd, map, size));
}

korv::Expected<std::unique_ptr<BoardFile>> BoardFile::Open(const std::string& path,
                                                           const BoardKind& kind, int lockWaitMs) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    const bool missing = errno == ENOENT;
    korv::Error unopened = SystemError(path, "cannot open board file");
    if (missing) unopened.code = kBoardFileDamaged;
    return unopened;
  }
  if (korv::Status claimed = ClaimExclusive(fd, path, lockWaitMs); !claimed) {
    close(fd);
    return claimed.GetError();
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    korv::Error unread = SystemError(path, "cannot read board file");
    close(fd);
    return unread;
  }
  uint64_t expected = sizeof(BoardFileHeader) + uint64_t(kind.stateSize);
  BoardFileHeader header{};
  if (uint64_t(info.st_size) >= sizeof header &&
      pread(fd, &header, sizeof header, 0) != ssize_t(sizeof header)) {
    korv::Error unread = SystemError(path, "cannot read board file");
    close(fd);
    return unread;
  }
  const BoardKind* held = FindKindByCode(header.kind);
  korv::Error damaged{"", kBoardFileDamaged};
  if (uint64_t(info.st_size) < sizeof header ||
      std::memcmp(header.magic, kBoardFileMagic, sizeof header.magic) != 0) {
    damaged.text = path + ": not a korv board file";
  } else if (held != &kind) {
    damaged.text =
        path + ": holds " +
        (held ? std::string("a ") + held->name + " board" : std::string("an unknown board")) +
        ", but the machine file says " + kind.name;
  } else if (header.version != kind.version) {
    damaged.text = path + ": " + kind.name + " board file of version " +
                   std::to_string(header.version) + "; this build reads version " +
                   std::to_string(kind.version);
  } else if (header.size != kind.stateSize || uint64_t(info.st_size) != expected) {
    damaged.text = path + ": truncated or damaged board file (" + std::to_string(info.st_size) +
                   " bytes; a " + kind.name + " board file has " + std::to_string(expected) + ")";
  } else {
    void* map = mmap(nullptr, expected, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
      korv::Error unmapped = SystemError(path, "cannot map board file");
      close(fd);
      return unmapped;
    }
    return std::unique_ptr<BoardFile>(new BoardFile(path, fd, map, expected));
  }
  close(fd);
  return damaged;
}

}  // namespace pc::boards
