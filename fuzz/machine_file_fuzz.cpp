// The machine-file and board-file readers: the input is a machine file's
// board lines, a NUL, and the bytes of a board file, written under every
// state-file name the lines give (and padded to the size its header's kind
// has, so the state checks are reached). A machine that opens then takes a
// few port accesses, a reset and a dump on each board.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/scratch_folder.h"
#include "pc/boards/board_file.h"
#include "pc/boards/board_kinds.h"
#include "pc/boards/machine.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    std::string f = ScratchFolder() + "/machine-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

void WriteBoard(const std::string& path, std::string_view bytes) {
  std::string content(bytes);
  pc::boards::BoardFileHeader header{};
  if (content.size() >= sizeof header) {
    std::memcpy(&header, content.data(), sizeof header);
    if (const pc::boards::BoardKind* kind = pc::boards::FindKindByCode(header.kind)) {
      if (content.size() < sizeof header + kind->stateSize) {
        content.resize(sizeof header + kind->stateSize, '\0');
      }
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string_view lines = input.substr(0, split);
  std::string_view board =
      split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  std::filesystem::remove_all(Folder());
  std::filesystem::create_directories(Folder());
  std::string machinePath = Folder() + "/m.machine";
  std::ofstream(machinePath, std::ios::binary) << "korv machine 1\n" << lines;
  // The last word of each line names a state file beside the machine.
  std::istringstream text{std::string(lines)};
  int named = 0;
  for (std::string line; std::getline(text, line) && named < 4;) {
    size_t last = line.find_last_of(" \t");
    std::string name = line.substr(last == std::string::npos ? 0 : last + 1);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.size() > 64) {
      continue;
    }
    WriteBoard(Folder() + "/" + name, board);
    ++named;
  }
  korv::Expected<std::unique_ptr<pc::boards::Machine>> opened = pc::boards::Machine::Open(
      machinePath, pc::boards::Machine::Missing::kRefuse, "", 0, size % 2 == 0);
  if (!opened) return 0;
  std::unique_ptr<pc::boards::Machine> machine = std::move(*opened);
  for (size_t i = 0; i < machine->BoardCount(); ++i) {
    pc::boards::Board& b = machine->BoardAt(i);
    uint16_t io = machine->ConfigAt(i).io;
    uint8_t value = 0;
    uint16_t word = 0;
    for (uint16_t offset : {0x000, 0x001, 0x002, 0x400, 0x801, 0x802, 0xC00, 0xC03}) {
      b.WritePort(uint16_t(io + offset), uint8_t(offset));
      b.ReadPort(uint16_t(io + offset), value);
      b.ReadPortWord(uint16_t(io + offset), word);
    }
    uint32_t linear = uint32_t(machine->ConfigAt(i).segment) << 4;
    b.WriteMemory(linear, 0x5A);
    b.ReadMemory(linear + 1, value);
    b.DumpJson();
    b.Reset();
  }
  for (size_t i = 0; i < machine->DamagedCount(); ++i) {
    if (!machine->Renew(0)) break;
  }
  return 0;
}
