#include "common/pending_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korv {
namespace {

// A duplicate of `stream` when it is open for writing, else -1.
int DuplicateForWriting(int stream) {
  const int flags = fcntl(stream, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return -1;
  return fcntl(stream, F_DUPFD_CLOEXEC, 0);
}

// The one named file aside of the running program, for the signal handler,
// which may only call async-signal-safe functions.
char pendingPath[4096];
volatile sig_atomic_t pendingSet = 0;

void RemovePendingAndDie(int signalNumber) {
  if (pendingSet) unlink(pendingPath);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void WatchSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  // One call sets the handler and asks what was there; a signal the run
  // started ignoring (nohup's hang-up) is put back to ignored. Held back
  // meanwhile, such a signal is dropped once ignored again, not handled.
  sigset_t watched, before;
  sigemptyset(&watched);
  for (int signalNumber : kWatched) sigaddset(&watched, signalNumber);
  sigprocmask(SIG_BLOCK, &watched, &before);
  for (int signalNumber : kWatched) {
    struct sigaction now = {}, was = {};
    now.sa_handler = RemovePendingAndDie;
    sigemptyset(&now.sa_mask);
    sigaction(signalNumber, &now, &was);
    if (was.sa_handler == SIG_IGN) sigaction(signalNumber, &was, nullptr);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void SetPending(const std::string& path) {
  pendingSet = 0;
  std::memcpy(pendingPath, path.c_str(), path.size() + 1);
  pendingSet = 1;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// "PID-N" of a name aside, or 0 when `rest` is not of that form.
pid_t AsideOwner(const char* rest) {
  char* end = nullptr;
  errno = 0;
  const long pid = std::strtol(rest, &end, 10);
  if (errno != 0 || end == rest || *end != '-' || pid <= 0) return 0;
  const char* attempt = end + 1;
  if (*attempt == '\0') return 0;
  for (const char* c = attempt; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
  }
  return pid_t(pid);
}

// Files aside that a killed run of `program` left in `folder`: those of a
// process that no longer exists, regular files of this user, go.
void RemoveStaleAsides(const std::string& program, const std::string& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = "." + program + "-";
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const pid_t owner = AsideOwner(entry->d_name + prefix.size());
    if (owner == 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to know
    struct stat info;
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

std::string PendingOutput::AsideName(const std::string& folder, int attempt) const {
  // A dot name keeps the file out of ordinary listings.
  return folder + "." + program_ + "-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

Status PendingOutput::Begin(const std::string& program, const std::string& finalPath,
                            bool nameless) {
  Discard();
  program_ = program;
  direct_ = false;
  // lstat answers for all but a link, which stat follows.
  struct stat link, info;
  const bool found = lstat(finalPath.c_str(), &link) == 0;
  const bool isLink = found && S_ISLNK(link.st_mode);
  const bool exists = isLink ? stat(finalPath.c_str(), &info) == 0 : found;
  if (!isLink) info = link;
  if (exists && S_ISDIR(info.st_mode)) return Error{"is a folder"};
  if (exists && !S_ISREG(info.st_mode)) return BeginDirect(finalPath, info);
  keepMode_ = exists;
  mode_ = exists ? info.st_mode & 07777 : 0;
  // A link to an older file is kept: its target is the file replaced.
  std::string target = finalPath;
  if (exists && isLink) {
    char* resolved = realpath(finalPath.c_str(), nullptr);
    struct stat found;
    // A link into /proc may lead to an open file that no folder holds (a
    // deleted one): there is no name to put the new file under.
    const bool named = resolved != nullptr && stat(resolved, &found) == 0 &&
                       found.st_dev == info.st_dev && found.st_ino == info.st_ino;
    if (named) target = resolved;
    std::free(resolved);
    if (!named) return Error{"leads to an open file that no folder holds; name a file or a pipe"};
  }
  if (target.size() >= sizeof pendingPath - 32 - program.size()) return Error{"path too long"};
  WatchSignals();
  const std::string folder = FolderOf(target);
  finalPath_ = target;
  if (nameless && BeginUnnamed(folder)) return {};
  return BeginNamed(folder);
}

Status PendingOutput::BeginDirect(const std::string& finalPath, const struct stat& device) {
  // A name that leads to the program's own standard output or error
  // (/dev/stdout, /proc/self/fd/2) takes that descriptor itself: opened
  // again, a pipe whose reader has gone would hold the open up for ever.
  int fd = -1;
  for (int stream : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat info;
    if (fd < 0 && fstat(stream, &info) == 0 && info.st_dev == device.st_dev &&
        info.st_ino == device.st_ino) {
      fd = DuplicateForWriting(stream);
    }
  }
  // Opened now, so the writer gets this device even when the name changes
  // meanwhile; write-only, so the program is never a reader of its own pipe.
  if (fd < 0) fd = open(finalPath.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Error{std::string("cannot be written: ") + std::strerror(errno)};
  WriteDirectlyTo(fd);
  if (access(writtenPath_.c_str(), F_OK) != 0) writtenPath_ = finalPath;
  return {};
}

Status PendingOutput::BeginStandardOutput() {
  Discard();
  const int fd = DuplicateForWriting(STDOUT_FILENO);
  if (fd < 0) return Error{"standard output cannot be written"};
  WriteDirectlyTo(fd);
  return {};
}

void PendingOutput::WriteDirectlyTo(int fd) {
  fd_ = fd;
  direct_ = true;
  writtenPath_ = "/proc/self/fd/" + std::to_string(fd);
}

bool PendingOutput::BeginUnnamed(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // Commit links the file into its folder by its descriptor's entry in /proc.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (access(path.c_str(), W_OK) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  unnamed_ = true;
  writtenPath_ = path;
  return true;
}

Status PendingOutput::BeginNamed(const std::string& folder) {
  RemoveStaleAsides(program_, folder);
  for (int attempt = 0;; ++attempt) {
    std::string candidate = AsideName(folder, attempt);
    int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      namedPath_ = candidate;
      writtenPath_ = candidate;
      SetPending(candidate);
      return {};
    }
    if (errno != EEXIST || attempt == 99) {
      return Error{std::string("cannot be created: ") + std::strerror(errno)};
    }
  }
}

Status PendingOutput::Commit() {
  if (direct_) {
    Discard();
    return {};
  }
  auto fail = [&](const char* what) {
    Error failed{std::string(what) + std::strerror(errno)};
    Discard();
    return failed;
  };
  // Permissions are set only now, so a read-only older file does not stop
  // the writer from opening the new one.
  if (keepMode_ && fchmod(fd_, mode_) != 0) return fail("cannot be written: ");
  if (unnamed_ && !keepMode_) {
    // No file had the name: linking the file in is all (and should one
    // have come meanwhile, it is replaced below as an older file is).
    if (linkat(AT_FDCWD, writtenPath_.c_str(), AT_FDCWD, finalPath_.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      Discard();
      return {};
    }
    if (errno != EEXIST) return fail("cannot be written: ");
  }
  if (unnamed_) {
    // A name is needed for the rename, which alone replaces an older file
    // in one step; it lives only until the next line.
    const std::string folder = FolderOf(finalPath_);
    for (int attempt = 0; namedPath_.empty(); ++attempt) {
      std::string candidate = AsideName(folder, attempt);
      if (linkat(AT_FDCWD, writtenPath_.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
          0) {
        namedPath_ = candidate;
        SetPending(candidate);
      } else if (errno != EEXIST || attempt == 99) {
        return fail("cannot be written: ");
      }
    }
  }
  if (std::rename(namedPath_.c_str(), finalPath_.c_str()) != 0) {
    return fail("cannot be written: ");
  }
  pendingSet = 0;
  namedPath_.clear();
  Discard();
  return {};
}

void PendingOutput::Discard() {
  if (!namedPath_.empty()) {
    pendingSet = 0;
    unlink(namedPath_.c_str());
    namedPath_.clear();
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  unnamed_ = false;
  writtenPath_.clear();
  keepMode_ = false;
}

}  // namespace korv
