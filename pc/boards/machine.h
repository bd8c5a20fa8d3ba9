// A machine file: the simulated boards of one PC, one board a line, each
// with its state file beside the machine file.
//
//   korv machine 1
//   # kind      io     memory  depth  m8   state file
//   plyxa-plus  0x220  0xA000  -      -    plyxa-plus-220.board
//   plyxa       0x300  0xD000  8      m8   lab-300.board
//
// The first line marks the file as ours. Depth (8, 16, 24, 32) and m8 ("m8"
// or "-") belong to plyxa boards; a plyxa-plus line has "-" for both (its
// EEPROM image lives in its state file). The machine file and every board
// file are locked while a machine is open.
//
// The kinds a machine can hold are listed once, in board_kinds.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/expected.h"
#include "pc/boards/board.h"
#include "pc/boards/board_file.h"
#include "pc/boards/board_kinds.h"

namespace pc::boards {

// The default machine of a board family ("plyxa-plus" or "plyxa"):
// $XDG_STATE_HOME/korv/<family>.machine, else ~/.local/state/korv/; an
// Error when neither variable gives a place.
korv::Expected<std::string> DefaultMachinePath(const std::string& family);

// The board a default machine starts with: I/O 0x220, segment 0xA000; a
// 32-bit plyxa, or a plyxa-plus with the factory EEPROM.
BoardConfig DefaultBoard(const std::string& family);

class Machine {
 public:
  // What Open does when the machine file does not exist yet.
  enum class Missing {
    kRefuse,         // an error naming the file
    kCreateEmpty,    // a machine with no boards (plyxa-sim add)
    kCreateDefault,  // the family's default board (a program's first run)
  };

  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Opens the machine and maps every board. A damaged, truncated or foreign
  // machine or board file is an Error naming the file; so is a file another
  // program keeps locked beyond `lockWaitMs`, and a machine or board file
  // that is not a regular file. `family` is used by kCreateDefault. With
  // `keepDamaged`, a board whose file is missing or damaged is opened as a
  // damaged board instead (for remove and reset).
  static korv::Expected<std::unique_ptr<Machine>> Open(const std::string& path, Missing missing,
                                                       const std::string& family,
                                                       int lockWaitMs = kDefaultLockWaitMs,
                                                       bool keepDamaged = false);

  // Adds a new board (its state file named after the machine and the I/O
  // base) and rewrites the machine file. An Error when the I/O base is taken.
  korv::Status Add(BoardConfig config);
  // Removes the board at `io` and its state file, a damaged one too; an
  // Error when there is none.
  korv::Status Remove(uint16_t io);

  // Boards whose state file was missing or damaged (Open with keepDamaged),
  // with what was wrong with the file.
  struct DamagedBoard {
    BoardConfig config;
    std::string problem;
  };
  size_t DamagedCount() const { return damaged_.size(); }
  const DamagedBoard& DamagedAt(size_t i) const { return damaged_[i]; }
  // Makes the state file of damaged board `damaged` anew (a new board, a
  // plyxa-plus with the factory EEPROM); it then counts among the boards.
  korv::Status Renew(size_t damaged);

  // An Error naming the first board file shortened, grown, removed or
  // replaced since it was opened: its state is lost.
  korv::Status CheckBoardFiles() const;

  size_t BoardCount() const { return boards_.size(); }
  Board& BoardAt(size_t i) { return *boards_[i].board; }
  const BoardConfig& ConfigAt(size_t i) const { return boards_[i].config; }
  const std::string& Path() const { return path_; }

 private:
  struct MountedBoard {
    BoardConfig config;
    std::unique_ptr<BoardFile> file;
    std::unique_ptr<Board> board;
  };

  Machine(std::string path, int fd, int lockWaitMs)
      : path_(std::move(path)), fd_(fd), lock_wait_ms_(lockWaitMs) {}
  std::string StatePath(const std::string& file) const;
  korv::Expected<std::vector<BoardConfig>> Parse(const std::string& text) const;
  // A board file that is missing or damaged fails with the code
  // kBoardFileDamaged.
  korv::Status Mount(const BoardConfig& config, bool create);
  korv::Status Save();

  std::string path_;
  int fd_;  // holds the machine file's lock
  int lock_wait_ms_;
  std::vector<MountedBoard> boards_;
  std::vector<DamagedBoard> damaged_;
};

}  // namespace pc::boards
