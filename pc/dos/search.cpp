// Directory search with DOS wildcards and attributes. On the host a name
// starting with '.' is hidden, an entry that is neither a plain file nor a
// directory (device, pipe, socket) is a system file, and a file without the
// owner's write permission is read-only.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/internal.h"

namespace pc::dos {

struct FindState {
  std::vector<FoundFile> matches;  // in name order, so a search is repeatable
  size_t next = 0;
  FoundFile current;
};

namespace {

bool SameLetter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// '*' takes any run of characters, '?' one character or, at the end of a
// name part, none (DOS pads names with blanks that '?' matches). Greedy with
// a return to the last '*', so no pattern can make it slow.
bool MatchPart(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of("?*", p) == std::string_view::npos;
}

uint8_t AttributesOf(const std::string& name, const struct stat& info) {
  uint8_t attributes = 0;
  if (S_ISDIR(info.st_mode)) {
    attributes |= kDirectory;
  } else if (S_ISREG(info.st_mode)) {
    attributes |= kArchive;
  } else {
    attributes |= kSystem;
  }
  if (name.starts_with('.')) attributes |= kHidden;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kReadOnly;
  return attributes;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t patternDot = pattern.rfind('.');
  if (patternDot == std::string_view::npos) return MatchPart(pattern, name);
  // With a dot, name and extension are matched apart: "*.*" takes names
  // without an extension too, "*." only those.
  size_t nameDot = name.rfind('.');
  std::string_view nameBase = nameDot == std::string_view::npos ? name : name.substr(0, nameDot);
  std::string_view nameExtension =
      nameDot == std::string_view::npos ? std::string_view{} : name.substr(nameDot + 1);
  return MatchPart(pattern.substr(0, patternDot), nameBase) &&
         MatchPart(pattern.substr(patternDot + 1), nameExtension);
}

Search::Search() : state_(new FindState) {}

Search::~Search() {
  delete state_;
}

int Search::First(std::string_view pattern, uint8_t attributes) {
  *state_ = FindState{};
  size_t split = pattern.find_last_of("\\/:");
  std::string_view directoryPart =
      split == std::string_view::npos ? std::string_view{} : pattern.substr(0, split + 1);
  std::string_view namePattern =
      split == std::string_view::npos ? pattern : pattern.substr(split + 1);
  if (namePattern.empty()) return kNoMoreFiles;

  std::string directory;
  if (int status = HostPath(directoryPart.empty() ? "." : directoryPart, directory);
      status != kOk) {
    return status;
  }
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    int error = DosErrorFromErrno(errno, directory);
    return error == kFileNotFound ? kPathNotFound : error;
  }
  constexpr uint8_t kAskedFor = kHidden | kSystem | kDirectory;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == ".." || !WildcardMatch(namePattern, name)) continue;
    struct stat info;
    if (stat((directory + "/" + name).c_str(), &info) != 0) continue;  // a dangling link
    uint8_t found = AttributesOf(name, info);
    if ((found & kAskedFor & ~attributes) != 0) continue;
    uint32_t size = S_ISREG(info.st_mode)
                        ? static_cast<uint32_t>(std::min<off_t>(info.st_size, off_t{0xFFFFFFFF}))
                        : 0;
    state_->matches.push_back(FoundFile{name, found, size});
  }
  closedir(dir);
  std::sort(state_->matches.begin(), state_->matches.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
  return Next();
}

int Search::Next() {
  if (state_->next >= state_->matches.size()) {
    state_->current = FoundFile{};
    return kNoMoreFiles;
  }
  state_->current = state_->matches[state_->next++];
  return kOk;
}

const FoundFile& Search::Found() const {
  return state_->current;
}

}  // namespace pc::dos
