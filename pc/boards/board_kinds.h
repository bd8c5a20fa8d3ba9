// The kinds of board a machine can hold. Each kind names its state struct
// (the plain struct its board file carries after the file header), how a new
// board's state is made, how a state read back from a file is checked, and
// the Board class that works on it.
//
// Adding a kind is one entry in the table of board_kinds.cpp, built from
// three functions the kind's own files provide. For the older PLYXA those
// are, in pc/boards/plyxa.h:
//   void InitPlyxaState(PlyxaState&, uint16_t ioBase, uint16_t segment, int depth, bool m8);
//   bool PlyxaStateValid(const PlyxaState&);
//   std::unique_ptr<Board> MakePlyxa(PlyxaState&);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/boards/board.h"

namespace pc::boards {

// One line of a machine file.
struct BoardConfig {
  std::string kind;  // "plyxa-plus" or "plyxa"
  uint16_t io = 0x220;
  uint16_t segment = 0xA000;
  int depth = 32;               // plyxa only: 8, 16, 24 or 32
  bool m8 = false;              // plyxa only: the M8 option (8-bit boards)
  std::string stateFile;        // file name beside the machine file
  std::vector<uint8_t> eeprom;  // plyxa-plus, new boards only: the EEPROM image
};

struct BoardKind {
  const char* name;  // as the machine file writes it
  uint32_t code;     // as the board file header writes it
  uint32_t version;  // of the state struct; a file of another version is refused
  size_t stateSize;
  // Fills the state of a new board (the memory arrives zeroed).
  void (*init)(void* state, const BoardConfig& config);
  // False for a state no such board can have, or one that disagrees with its
  // machine line.
  bool (*valid)(const void* state, const BoardConfig& config);
  std::unique_ptr<Board> (*make)(void* state);
};

const BoardKind* FindKind(std::string_view name);
const BoardKind* FindKindByCode(uint32_t code);
// "plyxa-plus, plyxa": for messages.
std::string KindNames();

}  // namespace pc::boards
