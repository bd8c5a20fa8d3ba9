#include "6rntool/pending_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sixrntool {
namespace {

// The one temporary file of the running program, for the signal handler,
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
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction now = {}, before = {};
    sigaction(signalNumber, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;  // started to ignore it: keep ignoring
    now.sa_handler = RemovePendingAndDie;
    sigemptyset(&now.sa_mask);
    sigaction(signalNumber, &now, nullptr);
  }
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

}  // namespace

bool PendingOutput::Begin(const std::string& finalPath, std::string& error) {
  Discard();
  struct stat info;
  const bool exists = stat(finalPath.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    error = "is a folder";
    return false;
  }
  // A link to an older file is kept: its target is the file replaced.
  std::string target = finalPath;
  struct stat link;
  const bool isLink = lstat(finalPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (char* resolved = exists && isLink ? realpath(finalPath.c_str(), nullptr) : nullptr) {
    target = resolved;
    std::free(resolved);
  }
  if (target.size() >= sizeof pendingPath - 32) {
    error = "path too long";
    return false;
  }
  WatchSignals();
  const std::string folder = FolderOf(target);
  // A dot name keeps the file out of ordinary listings while it grows.
  for (int attempt = 0;; ++attempt) {
    std::string candidate =
        folder + ".6rntool-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (exists) fchmod(fd, info.st_mode & 07777);  // the older file's permissions stay
      close(fd);
      temporaryPath_ = candidate;
      break;
    }
    if (errno != EEXIST || attempt == 99) {
      error = std::string("cannot be created: ") + std::strerror(errno);
      return false;
    }
  }
  finalPath_ = target;
  std::memcpy(pendingPath, temporaryPath_.c_str(), temporaryPath_.size() + 1);
  pendingSet = 1;
  return true;
}

bool PendingOutput::Commit(std::string& error) {
  if (std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
    error = std::string("cannot be written: ") + std::strerror(errno);
    Discard();
    return false;
  }
  pendingSet = 0;
  temporaryPath_.clear();
  return true;
}

void PendingOutput::Discard() {
  if (temporaryPath_.empty()) return;
  pendingSet = 0;
  unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

}  // namespace sixrntool
