// DOS paths on a Linux file system: drives from PC_DRIVES, '\' separators,
// names looked up without regard to case.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cerrno>
#include <cstdio>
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

// The drives PC_DRIVES maps, as (letter, root). An entry is LETTER=/folder;
// an empty entry (a trailing ';') is allowed. A malformed entry or a second
// mapping of a letter is named on standard error, once for each value of the
// variable, and left out: a typing error must not pass unseen.
std::vector<std::pair<char, std::string>> AllDrives() {
  static std::string reported;
  std::vector<std::pair<char, std::string>> result;
  std::optional<std::string> drives = GetEnv("PC_DRIVES");
  if (!drives) return result;
  std::string problems;
  std::string_view rest = *drives;
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (entry.empty()) continue;
    if (entry.size() < 3 || entry[1] != '=' ||
        !std::isalpha(static_cast<unsigned char>(entry[0]))) {
      problems += "PC_DRIVES: \"" + std::string(entry) +
                  "\" ignored (an entry is a drive letter, '=' and a folder: C=/srv/dos)\n";
      continue;
    }
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    auto same = std::find_if(result.begin(), result.end(),
                             [letter](const auto& drive) { return drive.first == letter; });
    if (same != result.end()) {
      problems += "PC_DRIVES: \"" + std::string(entry) + "\" ignored (drive " +
                  std::string(1, letter) + " is mapped earlier to " + same->second + ")\n";
      continue;
    }
    std::string root(entry.substr(2));
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    result.emplace_back(letter, root);
  }
  if (!problems.empty() && reported != *drives) {
    reported = *drives;
    std::fputs(problems.c_str(), stderr);
  }
  std::sort(result.begin(), result.end());
  return result;
}

// The host directory of a drive letter, or "" when PC_DRIVES does not name
// it. An unmapped letter is named on standard error the first time: the DOS
// error the program reports for it alone gives a user no clue.
std::string DriveRoot(char letter) {
  for (const auto& [mapped, root] : AllDrives()) {
    if (mapped == letter) return root;
  }
  static std::bitset<26> reported;
  const size_t index = size_t(letter - 'A');
  if (index < reported.size() && !reported[index]) {
    reported[index] = true;
    std::fprintf(stderr, "drive %c: is not mapped: set PC_DRIVES\n", letter);
  }
  return {};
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

// The components of a path with either separator; empty ones are dropped.
void Split(std::string_view path, std::vector<std::string>& components) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
}

bool Climbs(std::string_view path) {
  std::vector<std::string> components;
  Split(path, components);
  return std::find(components.begin(), components.end(), "..") != components.end();
}

}  // namespace

int HostPath(std::string_view dosPath, std::string& hostPath) {
  std::string base;      // where the path starts ("" = the working directory)
  bool bounded = false;  // whether ".." stops at `base`, as it does at a drive's root
  std::vector<std::string> components;
  std::string_view rest = dosPath;
  // The drive the working directory lies on (the innermost when drives nest).
  std::string cwd = WorkingDirectory();
  std::string cwdRoot;
  for (const auto& [letter, root] : AllDrives()) {
    if (LiesUnder(cwd, root) && root.size() >= cwdRoot.size()) cwdRoot = root;
  }
  auto startInWorkingDirectory = [&](const std::string& root) {
    base = root;
    bounded = true;
    Split(root == "/" ? cwd : cwd.substr(root.size()), components);
  };
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    std::string root = DriveRoot(letter);
    if (root.empty()) return kInvalidDrive;
    rest.remove_prefix(2);
    bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
    // "C:NAME" is relative to the current directory when that lies on the
    // drive, as on DOS; otherwise to the drive's root.
    if (!rooted && LiesUnder(cwd, root)) {
      startInWorkingDirectory(root);
    } else {
      base = root;
      bounded = true;
    }
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    // "\NAME": the root of the current drive, or of the host without one.
    base = cwdRoot.empty() ? "/" : cwdRoot;
    bounded = true;
  } else if (!cwdRoot.empty() && Climbs(rest)) {
    // A relative path that climbs is taken from the working directory, so
    // that it stops at the drive's root.
    startInWorkingDirectory(cwdRoot);
  }
  Split(rest, components);

  // Each step's host path, and whether a component on the way is missing:
  // once one is, the rest is kept as given.
  struct Step {
    std::string path;
    bool missing;
    bool climb;  // a ".." kept because a relative host path climbs above its start
  };
  std::vector<Step> steps;
  for (std::string& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      if (!steps.empty() && !steps.back().climb) {
        steps.pop_back();
      } else if (!bounded) {
        std::string parent = steps.empty() ? base : steps.back().path;
        steps.push_back({parent.empty() ? ".." : parent + "/..", false, true});
      }
      continue;  // at a drive's root ".." stays at the root
    }
    std::string parent = steps.empty() ? base : steps.back().path;
    bool missing = !steps.empty() && steps.back().missing;
    std::string path = parent;
    if (!path.empty() && path.back() != '/') path += '/';
    if (!missing && !Exists(path + component)) {
      std::optional<std::string> found = FindWithoutCase(parent, component);
      if (found) {
        component = *found;
      } else {
        missing = true;
      }
    }
    steps.push_back({path + component, missing, false});
  }
  hostPath = steps.empty() ? base : steps.back().path;
  if (hostPath.empty()) hostPath = ".";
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
