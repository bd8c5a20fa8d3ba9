/*
 * Keeps a machine as a text file that lists its boards and one state file per board beside it.
 * Open locks the text file, parses it and mounts each board: the state file is opened, its state
 * checked against the line, and a Board built over the mapped memory. Add and Remove change the
 * state files and then rewrite the list through Save. The descriptor stays open as long as the
 * Machine lives, because it holds the lock. Boards with unsound files can be set apart in
 * damaged_, where Remove and Renew find them.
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

constexpr const char* kFirstLine = "korv machine 1";
constexpr const char* kColumns = "# kind      io     memory  depth  m8   state file";

// "0x220", "0XA000" or "544"; the whole text must be the number.
bool ParseWord(const std::string& text, uint16_t& value) {
  int base = 10;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // A bare "0x" is too short for this branch; it is read as decimal, stops at the x and is
  // refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  unsigned long parsed = 0;
  auto [rest, failure] = std::from_chars(begin, end, parsed, base);
  // Text after the number fails the rest test: "220h" stops at the h. Empty text and a minus sign
  // are errors of from_chars itself, and value is untouched on failure.
  if (failure != std::errc() || rest != end || parsed > 0xFFFF) return false;
  value = uint16_t(parsed);
  return true;
}

// The format must take exactly one unsigned. By default 544 gives "0x220"; Add passes "%x" to get
// "220" for a file name.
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
  text.clear();
  char buffer[4096];
  // The size is tested before each read, so an oversized file ends the loop with more than the
  // limit in text, which Open takes as the sign to refuse it.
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

// Works out the path and touches no file; Open makes the folders. With no usable XDG_STATE_HOME, a
// HOME of /home/u and the family "plyxa" give /home/u/.local/state/korv/plyxa.machine.
int DefaultMachinePath(const std::string& family, std::string& path, std::string& error) {
  std::filesystem::path directory;
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // The base directory rules ignore a relative XDG_STATE_HOME.
  if (stateHome != nullptr && stateHome[0] == '/') {
    directory = stateHome;
  } else if (home != nullptr && home[0] != '\0') {
    directory = std::filesystem::path(home) / ".local" / "state";
  } else {
    error = "no place for the default machine: set PC_MACHINE, XDG_STATE_HOME or HOME";
    return -1;
  }
  path = (directory / "korv" / (family + ".machine")).string();
  return 0;
}

// The family doubles as the kind name, so it must be one FindKind knows or Add refuses it. The
// other values are BoardConfig's own defaults, such as I/O 0x220 and segment 0xA000.
BoardConfig DefaultBoard(const std::string& family) {
  BoardConfig config;
  config.kind = family;
  return config;
}

// The boards are let go while the machine file is still locked; closing the descriptor then
// releases that lock.
Machine::~Machine() {
  boards_.clear();
  close(fd_);
}

std::string Machine::StatePath(const std::string& file) const {
  return (std::filesystem::path(path_).parent_path() / file).string();
}

int Machine::Open(const std::string& path, Missing missing, const std::string& family,
                  std::unique_ptr<Machine>& machine, std::string& error, int lockWaitMs,
                  bool keepDamaged) {
  bool mayCreate = missing != Missing::kRefuse;
  if (mayCreate) {
    std::error_code ignored;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure here is ignored because the open below then fails and reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  }
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (mayCreate ? O_CREAT : 0), 0644);
  if (fd < 0) {
    if (errno == ENOENT && !mayCreate) {
      error = path + ": no such machine file; make one with plyxa-sim add";
    } else {
      error = path + ": cannot open machine file (" + std::strerror(errno) + ")";
    }
    return -1;
  }
  if (CheckRegular(fd, path, error) != 0 || LockExclusive(fd, path, lockWaitMs, error) != 0) {
    close(fd);
    return -1;
  }
  // From here the Machine owns fd, so the error returns below leave the closing to its destructor.
  std::unique_ptr<Machine> opened(new Machine(path, fd, lockWaitMs));
  std::string text;
  if (!ReadAll(fd, text)) {
    error = path + ": cannot read machine file (" + std::strerror(errno) + ")";
    return -1;
  }
  if (text.size() > kMaxMachineFile) {
    error = path + ": damaged machine file (larger than " + std::to_string(kMaxMachineFile / 1024) +
            " KB)";
    return -1;
  }
  // An empty file is one this opener (or an interrupted one) just created.
  if (text.empty() && mayCreate) {
    // Add saves the list itself; without a default board, Save writes just the two heading lines.
    if (missing == Missing::kCreateDefault) {
      if (opened->Add(DefaultBoard(family), error) != 0) return -1;
    } else if (opened->Save(error) != 0) {
      return -1;
    }
    machine = std::move(opened);
    return 0;
  }
  std::vector<BoardConfig> configs;
  if (opened->Parse(text, configs, error) != 0) return -1;
  for (const BoardConfig& config : configs) {
    int status = opened->Mount(config, false, error);
    // Only unsound or missing board files may be set aside. A board file that is locked or cannot
    // be accessed fails the whole Open, even with keepDamaged.
    if (status == kBoardFileDamaged && keepDamaged) {
      opened->damaged_.push_back({config, error});
    } else if (status != 0) {
      return -1;
    }
  }
  machine = std::move(opened);
  return 0;
}

int Machine::Parse(const std::string& text, std::vector<BoardConfig>& configs,
                   std::string& error) const {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kFirstLine) {
    error = path_ + ": not a korv machine file (the first line is not \"" + kFirstLine + "\")";
    return -1;
  }
  // The first line matched, so text is not empty and back() is defined. Without its line end, the
  // last line may have lost part of its state file name.
  if (text.back() != '\n') {
    error = path_ + ": truncated machine file (the last line has no end)";
    return -1;
  }
  // Counting starts at 2 because the first line is already consumed, so messages name the line as
  // an editor shows it.
  for (int number = 2; std::getline(lines, line); ++number) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.empty() || words[0][0] == '#') continue;
    std::string where = path_ + ":" + std::to_string(number) + ": ";
    if (words.size() != 6) {
      error = where + "a board line has six fields (kind io memory depth m8 state-file)";
      return -1;
    }
    BoardConfig config;
    config.kind = words[0];
    const BoardKind* kind = FindKind(config.kind);
    if (kind == nullptr) {
      error = where + "unknown board kind \"" + config.kind + "\" (known: " + KindNames() + ")";
      return -1;
    }
    if (!ParseWord(words[1], config.io) || !ParseWord(words[2], config.segment)) {
      error = where + "the I/O base and the memory segment are numbers of 0 to 0xFFFF";
      return -1;
    }
    bool isPlyxa = config.kind == "plyxa";
    uint16_t depth = 0;
    // A plyxa needs a number here and any other kind a "-", so every line keeps its six fields.
    if (isPlyxa ? !ParseWord(words[3], depth) : words[3] != "-") {
      error = where + (isPlyxa ? "the depth is a number" : "a plyxa-plus has \"-\" as depth");
      return -1;
    }
    config.depth = isPlyxa ? depth : 0;
    if (isPlyxa ? words[4] != "m8" && words[4] != "-" : words[4] != "-") {
      error = where + "the m8 field is \"m8\" or \"-\"";
      return -1;
    }
    config.m8 = words[4] == "m8";
    config.stateFile = words[5];
    if (config.stateFile.find('/') != std::string::npos || config.stateFile == "." ||
        config.stateFile == "..") {
      error = where + "the state file is a name beside the machine file, not a path";
      return -1;
    }
    // The I/O base identifies a board, as Remove looks boards up by it, so no two lines may share
    // one.
    for (const BoardConfig& earlier : configs) {
      if (earlier.io == config.io) {
        error = where + "a second board at I/O " + Hex(config.io);
        return -1;
      }
    }
    configs.push_back(config);
  }
  return 0;
}

int Machine::Mount(const BoardConfig& config, bool create, std::string& error) {
  // The kind must already be known, since the lookup is not tested here; Parse and Add both refuse
  // unknown names first.
  const BoardKind& kind = *FindKind(config.kind);
  std::string statePath = StatePath(config.stateFile);
  std::unique_ptr<BoardFile> file;
  int status = create ? BoardFile::Create(statePath, kind, lock_wait_ms_, file, error)
                      : BoardFile::Open(statePath, kind, lock_wait_ms_, file, error);
  if (status != 0) return status;
  // The new state must be filled before the check below, which then judges whether the
  // configuration is one the board can have.
  if (create) kind.init(file->State(), config);
  if (!kind.valid(file->State(), config)) {
    if (create) {
      // Nothing lists the new file yet, so it is deleted. An existing file that fails the check is
      // kept, for the caller to set aside as damaged.
      unlink(statePath.c_str());
      error = "a " + config.kind + " board cannot have this configuration";
    } else {
      error = statePath + ": damaged board file (its state does not fit the machine line of " +
              path_ + ")";
      return kBoardFileDamaged;
    }
    return -1;
  }
  // The board works directly on the mapped state, so the file must stay open as long as the board.
  // Moving the unique_ptr into boards_ does not move the mapping.
  std::unique_ptr<Board> board = kind.make(file->State());
  boards_.push_back({config, std::move(file), std::move(board)});
  return 0;
}

int Machine::CheckBoardFiles(std::string& error) const {
  for (const MountedBoard& mounted : boards_) {
    if (!mounted.file->StillMapped()) {
      error = LostMessage(mounted.file->Path());
      return -1;
    }
  }
  return 0;
}

// Rewrites the whole list from memory, so blank lines and comments added by hand are lost, and
// damaged boards move behind the mounted ones.
int Machine::Save(std::string& error) {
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
  // posix_fallocate returns its error number and does not set errno, hence strerror(reserved).
  if (reserved != 0) {
    error = path_ + ": cannot write machine file (" + std::strerror(reserved) + ")";
    return -1;
  }
  // The cut comes after the write, and removes what is left of a longer old text, as when a board
  // was removed.
  if (pwrite(fd_, text.data(), text.size(), 0) != ssize_t(text.size()) ||
      ftruncate(fd_, off_t(text.size())) != 0) {
    error = path_ + ": cannot write machine file (" + std::strerror(errno) + ")";
    return -1;
  }
  return 0;
}

int Machine::Add(BoardConfig config, std::string& error) {
  if (FindKind(config.kind) == nullptr) {
    error = "unknown board kind \"" + config.kind + "\" (known: " + KindNames() + ")";
    return -1;
  }
  for (const MountedBoard& mounted : boards_) {
    if (mounted.config.io == config.io) {
      error = path_ + ": already has a board at I/O " + Hex(config.io) +
              "; remove it first (plyxa-sim remove --io " + Hex(config.io) + ")";
      return -1;
    }
  }
  if (config.kind != "plyxa") {
    config.depth = 0;
    config.m8 = false;
  }
  // The name comes from the machine file and the I/O base: plyxa.machine with a board at 0x220
  // gives plyxa-220.board.
  config.stateFile =
      std::filesystem::path(path_).stem().string() + "-" + Hex(config.io, "%x") + ".board";
  if (Mount(config, true, error) != 0) return -1;
  // The image has served its purpose once init has run, so the mounted config need not carry it.
  boards_.back().config.eeprom.clear();
  if (Save(error) != 0) {
    // A board the machine file does not list must not stay behind.
    boards_.pop_back();
    unlink(StatePath(config.stateFile).c_str());
    return -1;
  }
  return 0;
}

int Machine::Remove(uint16_t io, std::string& error) {
  for (auto it = boards_.begin(); it != boards_.end(); ++it) {
    if (it->config.io != io) continue;
    // The path is copied out first, because erase destroys the config it is built from.
    std::string statePath = StatePath(it->config.stateFile);
    boards_.erase(it);
    unlink(statePath.c_str());
    return Save(error);
  }
  for (auto it = damaged_.begin(); it != damaged_.end(); ++it) {
    if (it->config.io != io) continue;
    std::string statePath = StatePath(it->config.stateFile);
    struct stat info;
    // lstat does not follow a link, so a symbolic link counts as not regular and stays. A missing
    // file passes, so its line can still be removed.
    if (lstat(statePath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      error = statePath + ": not a regular file; left alone";
      return -1;
    }
    damaged_.erase(it);
    unlink(statePath.c_str());
    return Save(error);
  }
  error = path_ + ": no board at I/O " + Hex(io);
  return -1;
}

// Makes a damaged board's file anew from its machine line; at() throws on an index out of range.
// No Save is needed, as the line stays the same and just moves from damaged_ to boards_. On
// success the later indices drop by one; on failure the entry stays.
int Machine::Renew(size_t damaged, std::string& error) {
  BoardConfig config = damaged_.at(damaged).config;
  if (Mount(config, true, error) != 0) return -1;
  damaged_.erase(damaged_.begin() + long(damaged));
  return 0;
}

}  // namespace pc::boards
