/*
 * Joins each board kind's typed state functions to the untyped BoardKind table, so that a machine
 * can make, check and run a board through a void pointer to its state. The wrappers cast that
 * pointer to the kind's struct, and the validity wrappers also compare the state with the machine
 * line. Lookups return pointers into one static table, so equal pointers mean the same kind, which
 * BoardFile::Open relies on.
 */
#include "pc/boards/board_kinds.h"

#include "pc/boards/plyxa.h"
#include "pc/boards/plyxa_plus.h"

namespace pc::boards {
namespace {

void InitPlyxaPlusKind(void* state, const BoardConfig& config) {
  InitPlyxaPlusState(*static_cast<PlyxaPlusState*>(state), config.io, config.segment,
                     config.eeprom);
}

bool PlyxaPlusKindValid(const void* state, const BoardConfig& config) {
  const auto& board = *static_cast<const PlyxaPlusState*>(state);
  return PlyxaPlusStateValid(board) && board.ioBase == config.io && board.segment == config.segment;
}

std::unique_ptr<Board> MakePlyxaPlusKind(void* state) {
  return MakePlyxaPlus(*static_cast<PlyxaPlusState*>(state));
}

void InitPlyxaKind(void* state, const BoardConfig& config) {
  InitPlyxaState(*static_cast<PlyxaState*>(state), config.io, config.segment, config.depth,
                 config.m8);
}

bool PlyxaKindValid(const void* state, const BoardConfig& config) {
  const auto& board = *static_cast<const PlyxaState*>(state);
  // The state keeps m8 as a number, so it is turned into a bool before it is compared.
  return PlyxaStateValid(board) && board.ioBase == config.io && board.segment == config.segment &&
         board.depth == config.depth && (board.m8 != 0) == config.m8;
}

std::unique_ptr<Board> MakePlyxaKind(void* state) {
  return MakePlyxa(*static_cast<PlyxaState*>(state));
}

// Code and version are written into each board file's header; changing either makes
// BoardFile::Open refuse the files that exist.
const BoardKind kKinds[] = {
    {"plyxa-plus", 1, kPlyxaPlusStateVersion, sizeof(PlyxaPlusState), InitPlyxaPlusKind,
     PlyxaPlusKindValid, MakePlyxaPlusKind},
    {"plyxa", 2, PlyxaState::kVersion, sizeof(PlyxaState), InitPlyxaKind, PlyxaKindValid,
     MakePlyxaKind},
};

}  // namespace

const BoardKind* FindKind(std::string_view name) {
  for (const BoardKind& kind : kKinds) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

const BoardKind* FindKindByCode(uint32_t code) {
  for (const BoardKind& kind : kKinds) {
    if (code == kind.code) return &kind;
  }
  return nullptr;
}

std::string KindNames() {
  std::string names;
  for (const BoardKind& kind : kKinds) {
    if (!names.empty()) names += ", ";
    names += kind.name;
  }
  return names;
}

}  // namespace pc::boards
