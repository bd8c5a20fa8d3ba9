/*
 * Turns the text of a machine file into a set of mounted boards and writes changes to that set
 * back to the same file. Opening locks the machine file, reads it whole, parses the text into
 * configurations and mounts each one, which maps its state file and builds a board object over
 * that memory. Boards whose files are damaged can be held in a second list, so that they keep
 * their lines until removed or renewed. Adding and removing change the lists and the state files
 * on disk, then rewrite the machine file through the descriptor that holds the lock.
 */
#include "pc/boards/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace pc::boards {
namespace {

// Save writes this line and Parse compares it exactly, so changing the text makes existing machine
// files unreadable.
constexpr const char* kFirstLine = "korv machine 1";
// The leading # makes Parse skip this line like a comment.
constexpr const char* kColumns = "# kind      io     memory  depth  m8   state file";

// "0x220", "0XA000" or "544"; the whole text must be the number.
bool ParseWord(const std::string& text, uint16_t& value) {
  // With "0x220" the prefix is stepped over and "220" is read in base 16, giving 544. A bare "0x"
  // stays decimal, stops at the x and is refused, as are an empty text, a minus sign and 65536.
  int base = 10;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  unsigned long parsed = 0;
  auto [rest, failure] = std::from_chars(begin, end, parsed, base);
  if (failure != std::errc() || rest != end || parsed > 0xFFFF) return false;
  value = uint16_t(parsed);
  return true;
}

std::string Hex(unsigned value, const char* format = "0x%X") {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Far more than a machine of every I/O base would need; a longer file is
// not one of ours.
constexpr size_t kMaxMachineFile = 64 * 1024;

// Reads the whole file, at most kMaxMachineFile + 1 bytes of it.
bool ReadAll(int fd, std::string& text) {
  // Reading by offset leaves the descriptor's position alone. An oversized file also returns true,
  // with more than kMaxMachineFile bytes in `text`; the caller has to check the length.
  text.clear();
  char buffer[4096];
  for (off_t at = 0; text.size() <= kMaxMachineFile;) {
    ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buffer, size_t(got));
    at += got;
  }
  return true;
}

}  // namespace

korv::Expected<std::string> DefaultMachinePath(const std::string& family) {
  std::filesystem::path directory;
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // The base directory rules ignore a relative XDG_STATE_HOME.
  if (stateHome != nullptr && stateHome[0] == '/') {
    directory = stateHome;
  } else if (home != nullptr && home[0] != '\0') {
    directory = std::filesystem::path(home) / ".local" / "state";
  } else {
    return korv::Error{"no place for the default machine: set PC_MACHINE, XDG_STATE_HOME or HOME"};
  }
  return (directory / "korv" / (family + ".machine")).string();
}

BoardConfig DefaultBoard(const std::string& family) {
  BoardConfig config;
  // The I/O base, segment and depth are BoardConfig's own defaults; for a kind without a depth,
  // Add clears that field.
  config.kind = family;
  return config;
}

Machine::~Machine() {
  // The boards let go of their state files before the machine file's lock is dropped, so a program
  // waiting for the machine does not get in while those files are still held.
  boards_.clear();
  close(fd_);
}

std::string Machine::StatePath(const std::string& file) const {
  // For a machine path without a folder the parent is empty and the result is the bare file name.
  return (std::filesystem::path(path_).parent_path() / file).string();
}

korv::Expected<std::unique_ptr<Machine>> Machine::Open(const std::string& path, Missing missing,
                                                       const std::string& family, int lockWaitMs,
                                                       bool keepDamaged) {
  bool mayCreate = missing != Missing::kRefuse;
  if (mayCreate) {
    // A failure here is ignored because the open below then fails and reports the reason.
    std::error_code ignored;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  }
  // There is no O_TRUNC, so a file that already exists keeps its contents even when creation is
  // allowed.
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (mayCreate ? O_CREAT : 0), 0644);
  if (fd < 0) {
    if (errno == ENOENT && !mayCreate) {
      return korv::Error{path + ": no such machine file; make one with plyxa-sim add"};
    }
    return korv::Error{path + ": cannot open machine file (" + std::strerror(errno) + ")"};
  }
  if (korv::Status claimed = ClaimExclusive(fd, path, lockWaitMs); !claimed) {
    // No Machine owns the descriptor yet, so it is closed by hand; from the next step on the
    // destructor does it on every return.
    close(fd);
    return claimed.GetError();
  }
  std::unique_ptr<Machine> opened(new Machine(path, fd, lockWaitMs));
  std::string text;
  if (!ReadAll(fd, text)) {
    return korv::Error{path + ": cannot read machine file (" + std::strerror(errno) + ")"};
  }
  if (text.size() > kMaxMachineFile) {
    return korv::Error{path + ": damaged machine file (larger than " +
                       std::to_string(kMaxMachineFile / 1024) + " KB)"};
  }
  // An empty file is one this opener (or an interrupted one) just created.
  if (text.empty() && mayCreate) {
    if (missing == Missing::kCreateDefault) {
      KORV_TRY(opened->Add(DefaultBoard(family)));
    } else {
      KORV_TRY(opened->Save());
    }
    return opened;
  }
  korv::Expected<std::vector<BoardConfig>> configs = opened->Parse(text);
  if (!configs) return configs.GetError();
  for (const BoardConfig& config : *configs) {
    korv::Status mounted = opened->Mount(config, false);
    // A board file that is locked or inaccessible has a different code and still ends the open,
    // even with keepDamaged.
    if (!mounted && mounted.GetError().code == kBoardFileDamaged && keepDamaged) {
      opened->damaged_.push_back({config, mounted.GetError().text});
    } else if (!mounted) {
      return mounted.GetError();
    }
  }
  return opened;
}

korv::Expected<std::vector<BoardConfig>> Machine::Parse(const std::string& text) const {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kFirstLine) {
    return korv::Error{path_ + ": not a korv machine file (the first line is not \"" + kFirstLine +
                       "\")"};
  }
  // A cut-off last line could still have six fields and name the wrong state file, so the missing
  // line end alone is enough to refuse it.
  if (text.back() != '\n') {
    return korv::Error{path_ + ": truncated machine file (the last line has no end)"};
  }
  std::vector<BoardConfig> configs;
  // Counting starts at 2 because the first line has been consumed; skipped lines count too, so
  // messages give the real line number.
  for (int number = 2; std::getline(lines, line); ++number) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.empty() || words[0][0] == '#') continue;
    std::string where = path_ + ":" + std::to_string(number) + ": ";
    if (words.size() != 6) {
      return korv::Error{where +
                         "a board line has six fields (kind io memory depth m8 state-file)"};
    }
    BoardConfig config;
    config.kind = words[0];
    const BoardKind* kind = FindKind(config.kind);
    if (kind == nullptr) {
      return korv::Error{where + "unknown board kind \"" + config.kind +
                         "\" (known: " + KindNames() + ")"};
    }
    if (!ParseWord(words[1], config.io) || !ParseWord(words[2], config.segment)) {
      return korv::Error{where + "the I/O base and the memory segment are numbers of 0 to 0xFFFF"};
    }
    bool isPlyxa = config.kind == "plyxa";
    uint16_t depth = 0;
    // For a plyxa the condition itself fills `depth`. It accepts a number up to 0xFFFF here,
    // without limiting it to the supported depths.
    if (isPlyxa ? !ParseWord(words[3], depth) : words[3] != "-") {
      return korv::Error{where +
                         (isPlyxa ? "the depth is a number" : "a plyxa-plus has \"-\" as depth")};
    }
    config.depth = isPlyxa ? depth : 0;
    if (isPlyxa ? words[4] != "m8" && words[4] != "-" : words[4] != "-") {
      return korv::Error{where + "the m8 field is \"m8\" or \"-\""};
    }
    config.m8 = words[4] == "m8";
    config.stateFile = words[5];
    // StatePath joins this name to the machine's folder and Remove deletes the result, so a name
    // that could lead elsewhere is refused.
    if (config.stateFile.find('/') != std::string::npos || config.stateFile == "." ||
        config.stateFile == "..") {
      return korv::Error{where + "the state file is a name beside the machine file, not a path"};
    }
    // The I/O base identifies a board in Add and Remove. Values are compared as numbers, so
    // "0x220" and "544" clash.
    for (const BoardConfig& earlier : configs) {
      if (earlier.io == config.io) {
        return korv::Error{where + "a second board at I/O " + Hex(config.io)};
      }
    }
    configs.push_back(config);
  }
  return configs;
}

korv::Status Machine::Mount(const BoardConfig& config, bool create) {
  // The kind must be known, since the lookup result is used unchecked; Parse and Add both verify
  // it first.
  const BoardKind& kind = *FindKind(config.kind);
  std::string statePath = StatePath(config.stateFile);
  korv::Expected<std::unique_ptr<BoardFile>> opened =
      create ? BoardFile::Create(statePath, kind, lock_wait_ms_)
             : BoardFile::Open(statePath, kind, lock_wait_ms_);
  if (!opened) return opened.GetError();
  std::unique_ptr<BoardFile> file = std::move(*opened);
  if (create) kind.init(file->State(), config);
  // New boards go through the same check after init, which is how an impossible configuration
  // given to Add is caught.
  if (!kind.valid(file->State(), config)) {
    if (create) {
      unlink(statePath.c_str());
      return korv::Error{"a " + config.kind + " board cannot have this configuration"};
    }
    return korv::Error{statePath +
                           ": damaged board file (its state does not fit the machine line of " +
                           path_ + ")",
                       kBoardFileDamaged};
  }
  std::unique_ptr<Board> board = kind.make(file->State());
  // The board works directly in the file's mapping. Moving the pointer does not move the mapping,
  // and MountedBoard declares `file` before `board` so that the board is destroyed first.
  boards_.push_back({config, std::move(file), std::move(board)});
  return {};
}

korv::Status Machine::CheckBoardFiles() const {
  for (const MountedBoard& mounted : boards_) {
    if (!mounted.file->StillMapped()) return korv::Error{LostMessage(mounted.file->Path())};
  }
  return {};
}

// The file is rebuilt from the two lists, so comments and blank lines added by hand are not kept,
// and damaged boards move after the mounted ones.
korv::Status Machine::Save() {
  std::string text = std::string(kFirstLine) + "\n" + kColumns + "\n";
  // Damaged boards keep their lines until they are removed or made anew.
  std::vector<const BoardConfig*> configs;
  for (const MountedBoard& mounted : boards_) configs.push_back(&mounted.config);
  for (const DamagedBoard& damaged : damaged_) configs.push_back(&damaged.config);
  for (const BoardConfig* listed : configs) {
    const BoardConfig& config = *listed;
    bool isPlyxa = config.kind == "plyxa";
    char line[256];
    std::snprintf(line, sizeof line, "%-10s  %-5s  %-6s  %-5s  %-3s  %s\n", config.kind.c_str(),
                  Hex(config.io).c_str(), Hex(config.segment).c_str(),
                  isPlyxa ? std::to_string(config.depth).c_str() : "-",
                  isPlyxa && config.m8 ? "m8" : "-", config.stateFile.c_str());
    text += line;
  }
  // Room first, then the text over the old, then the end cut: a full disk
  // leaves the old file as it was.
  int reserved = posix_fallocate(fd_, 0, off_t(text.size()));
  // posix_fallocate returns the error number instead of setting errno.
  if (reserved != 0) {
    return korv::Error{path_ + ": cannot write machine file (" + std::strerror(reserved) + ")"};
  }
  if (pwrite(fd_, text.data(), text.size(), 0) != ssize_t(text.size()) ||
      ftruncate(fd_, off_t(text.size())) != 0) {
    return korv::Error{path_ + ": cannot write machine file (" + std::strerror(errno) + ")"};
  }
  return {};
}

korv::Status Machine::Add(BoardConfig config) {
  if (FindKind(config.kind) == nullptr) {
    return korv::Error{"unknown board kind \"" + config.kind + "\" (known: " + KindNames() + ")"};
  }
  for (const MountedBoard& mounted : boards_) {
    if (mounted.config.io == config.io) {
      return korv::Error{path_ + ": already has a board at I/O " + Hex(config.io) +
                         "; remove it first (plyxa-sim remove --io " + Hex(config.io) + ")"};
    }
  }
  // Parse yields these same values for such a line, so a new board's configuration equals the one
  // read back later.
  if (config.kind != "plyxa") {
    config.depth = 0;
    config.m8 = false;
  }
  // For "lab.machine" and I/O 0x300 the name is "lab-300.board". Create replaces a stale file of
  // that name.
  config.stateFile =
      std::filesystem::path(path_).stem().string() + "-" + Hex(config.io, "%x") + ".board";
  KORV_TRY(Mount(config, true));
  // The image was needed for init alone.
  boards_.back().config.eeprom.clear();
  if (korv::Status saved = Save(); !saved) {
    // A board the machine file does not list must not stay behind.
    boards_.pop_back();
    unlink(StatePath(config.stateFile).c_str());
    return saved;
  }
  return {};
}

korv::Status Machine::Remove(uint16_t io) {
  for (auto it = boards_.begin(); it != boards_.end(); ++it) {
    if (it->config.io != io) continue;
    // The path is copied first because erasing destroys the configuration it comes from. Erasing
    // also closes the board file before it is unlinked.
    std::string statePath = StatePath(it->config.stateFile);
    boards_.erase(it);
    unlink(statePath.c_str());
    return Save();
  }
  for (auto it = damaged_.begin(); it != damaged_.end(); ++it) {
    if (it->config.io != io) continue;
    std::string statePath = StatePath(it->config.stateFile);
    struct stat info;
    // lstat does not follow a symbolic link, so a link is left alone too. A missing file passes,
    // as that is one way a board comes to be damaged.
    if (lstat(statePath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      return korv::Error{statePath + ": not a regular file; left alone"};
    }
    damaged_.erase(it);
    unlink(statePath.c_str());
    return Save();
  }
  return korv::Error{path_ + ": no board at I/O " + Hex(io)};
}

// An index out of range throws from at(). The entry is erased after Mount succeeds, so a failure
// leaves the board listed as damaged; after success, later damaged boards move down one index. The
// machine file already has this board's line, so nothing is saved.
korv::Status Machine::Renew(size_t damaged) {
  BoardConfig config = damaged_.at(damaged).config;
  KORV_TRY(Mount(config, true));
  damaged_.erase(damaged_.begin() + long(damaged));
  return {};
}

}  // namespace pc::boards
