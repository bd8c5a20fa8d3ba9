// A board's state file: a fixed header (magic, kind, version, size) and then
// the kind's plain state struct, mapped shared into memory and locked
// exclusively for as long as the file is open, so the next program finds the
// board as the last one left it and no two programs change it at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/expected.h"
#include "pc/boards/board_kinds.h"

namespace pc::boards {

struct BoardFileHeader {
  char magic[8];  // "KORVBRD" and a line end
  uint32_t kind;  // BoardKind::code
  uint32_t version;
  uint64_t size;  // bytes of state after the header
};
static_assert(sizeof(BoardFileHeader) == 24);

inline constexpr char kBoardFileMagic[8] = {'K', 'O', 'R', 'V', 'B', 'R', 'D', '\n'};

// The Error::code of BoardFile::Open for a file that is missing or holds no
// sound board of the kind: one `plyxa-sim remove` or `reset` may replace.
inline constexpr int kBoardFileDamaged = 1;

// How long an opener waits for a file another program holds before it gives up.
inline constexpr int kDefaultLockWaitMs = 3000;

class BoardFile {
 public:
  ~BoardFile();
  BoardFile(const BoardFile&) = delete;
  BoardFile& operator=(const BoardFile&) = delete;

  // Makes the file anew for `kind` (replacing a stale one of that name) with
  // a zeroed state. Errors name the file.
  static korv::Expected<std::unique_ptr<BoardFile>> Create(const std::string& path,
                                                           const BoardKind& kind, int lockWaitMs);
  // Opens an existing file and checks its header against `kind`. Errors
  // name the file; a missing, truncated, foreign or other-kind file has the
  // code kBoardFileDamaged, any other failure (not a regular file, locked,
  // no access) none.
  static korv::Expected<std::unique_ptr<BoardFile>> Open(const std::string& path,
                                                         const BoardKind& kind, int lockWaitMs);

  void* State() { return static_cast<char*>(map_) + sizeof(BoardFileHeader); }
  const std::string& Path() const { return path_; }
  // False when the file was shortened, grown, removed or replaced by
  // another since it was opened.
  bool StillMapped() const;

 private:
  BoardFile(std::string path, int fd, void* map, size_t size);

  std::string path_;
  std::string absolutePath_;  // the same, whatever folder the program goes to
  int fd_;
  void* map_;
  size_t size_;
};

// A board file shortened under the program would end it with a bus error at
// the next access to a page it lost. Those pages become memory of the
// program's own instead, so the access goes on, and the file counts as lost:
// an Error naming the first lost file and what mends it. Cheap, for every
// access.
korv::Status CheckNoBoardFileLost();
// The same message for a file that StillMapped finds lost.
std::string LostMessage(const std::string& path);

// Checks that `fd` is a regular file (the machine's files are never
// devices, FIFOs or folders) and takes an exclusive lock on it, waiting up
// to `waitMs` for another program to let go. The Error names `path` and
// says why not; `fd` stays open either way.
korv::Status ClaimExclusive(int fd, const std::string& path, int waitMs);

}  // namespace pc::boards
