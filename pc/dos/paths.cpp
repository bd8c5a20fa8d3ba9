// DOS paths on a Linux file system: drives from PC_DRIVES, '\' separators,
// names looked up without regard to case.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/internal.h"

namespace pc::dos {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The host directory of a drive letter, or "" when PC_DRIVES does not name it.
std::string DriveRoot(char letter) {
  std::optional<std::string> drives = GetEnv("PC_DRIVES");
  if (!drives) return {};
  std::string_view rest = *drives;
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (entry.size() >= 3 && entry[1] == '=' &&
        std::toupper(static_cast<unsigned char>(entry[0])) == letter) {
      std::string root(entry.substr(2));
      while (root.size() > 1 && root.back() == '/') root.pop_back();
      return root;
    }
  }
  return {};
}

// Every drive of PC_DRIVES as (letter, root), for naming the current directory.
std::vector<std::pair<char, std::string>> AllDrives() {
  std::vector<std::pair<char, std::string>> result;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string root = DriveRoot(letter);
    if (!root.empty()) result.emplace_back(letter, root);
  }
  return result;
}

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

bool LiesUnder(const std::string& path, const std::string& root) {
  if (root == "/") return path.starts_with('/');
  return path == root || (path.starts_with(root) && path[root.size()] == '/');
}

// The entry of `directory` whose name equals `name` without regard to case;
// the first in name order when several do, so the choice is repeatable.
std::optional<std::string> FindWithoutCase(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0 && (!best || *best > entry->d_name)) {
      best = entry->d_name;
    }
  }
  closedir(dir);
  return best;
}

}  // namespace

int HostPath(std::string_view dosPath, std::string& hostPath) {
  std::string base;  // where a relative remainder starts ("" = working directory)
  std::string_view rest = dosPath;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    std::string root = DriveRoot(letter);
    if (root.empty()) return kInvalidDrive;
    rest.remove_prefix(2);
    // "C:NAME" is relative to the current directory when that lies on the
    // drive, as on DOS; otherwise to the drive's root.
    std::string cwd = WorkingDirectory();
    base = LiesUnder(cwd, root) ? cwd : root;
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) base = root;
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    // "\NAME": the root of the current drive, or of the host without one.
    std::string cwd = WorkingDirectory();
    base = "/";
    for (const auto& [letter, root] : AllDrives()) {
      if (LiesUnder(cwd, root)) base = root;
    }
  }

  std::string path = base;
  bool missing = false;  // once a component is missing, the rest is kept as given
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = rest.size();
    std::string component(rest.substr(start, end - start));
    start = end + 1;
    if (component.empty()) continue;
    std::string parent = path;
    if (!path.empty() && path.back() != '/') path += '/';
    if (!missing && component != "." && component != ".." && !Exists(path + component)) {
      std::optional<std::string> found = FindWithoutCase(parent, component);
      if (found) {
        component = *found;
      } else {
        missing = true;
      }
    }
    path += component;
  }
  if (path.empty()) path = ".";
  hostPath = path;
  return kOk;
}

std::string CurrentDirectory() {
  std::string cwd = WorkingDirectory();
  std::string dosForm;
  size_t longestRoot = 0;
  for (const auto& [letter, root] : AllDrives()) {
    if (LiesUnder(cwd, root) && root.size() >= longestRoot) {
      longestRoot = root.size();
      std::string tail = root == "/" ? cwd.substr(1) : cwd.substr(root.size());
      if (tail.starts_with('/')) tail.erase(0, 1);
      dosForm = std::string(1, letter) + ":\\" + tail;
    }
  }
  if (dosForm.empty()) dosForm = cwd;
  std::replace(dosForm.begin(), dosForm.end(), '/', '\\');
  return dosForm;
}

int DosErrorFromErrno(int hostErrno, const std::string& hostPath) {
  switch (hostErrno) {
    case 0:
      return kOk;
    case ENOENT: {
      size_t slash = hostPath.rfind('/');
      if (slash == std::string::npos) return kFileNotFound;
      std::string parent = slash == 0 ? "/" : hostPath.substr(0, slash);
      return IsDirectory(parent) ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case ENOSPC:
    case EFBIG:
      return kDiskWriteError;
    case EIO:
      return kDiskReadError;
    default:  // EACCES, EPERM, EISDIR, EROFS, EBUSY, ETXTBSY, ...
      return kAccessDenied;
  }
}

}  // namespace pc::dos
