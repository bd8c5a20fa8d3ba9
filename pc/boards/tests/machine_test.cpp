/*
 * Checks that a machine file and the board files beside it keep their contents from one open to
 * the next, and that opening fails with a message naming the culprit when something is wrong. The
 * fixture gives each test its own folder, and its wrappers reduce results to a pointer or a bool
 * while leaving the message in error_. Tests on an existing machine build the same two boards, let
 * that machine close and open it again, because an open machine locks its files. The table of
 * spoilt cases drives one parameterised test, which does its damage while the machine is closed.
 */
#include "pc/boards/machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "pc/boards/board_file.h"
#include "pc/boards/plyxa_plus.h"

namespace pc::boards {
namespace {

namespace fs = std::filesystem;

BoardConfig Config(const char* kind, uint16_t io, uint16_t segment = 0xA000, int depth = 32,
                   bool m8 = false) {
  BoardConfig config;
  config.kind = kind;
  config.io = io;
  config.segment = segment;
  config.depth = depth;
  config.m8 = m8;
  return config;
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder a test; a parameterised test's name holds a '/'.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    // The process id keeps test runs going on at the same time out of each other's folders;
    // remove_all then clears what an earlier run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("korv-machine-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "lab.machine").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The caller owns the machine, and destroying it releases the lock. On failure the result is
  // null and error_ holds the message; success empties error_, so no message from an earlier call
  // lingers.
  std::unique_ptr<Machine> Open(Machine::Missing missing = Machine::Missing::kRefuse,
                                int waitMs = kDefaultLockWaitMs) {
    korv::Expected<std::unique_ptr<Machine>> machine =
        Machine::Open(path_, missing, "plyxa-plus", waitMs);
    error_ = machine ? "" : machine.GetError().text;
    return machine ? std::move(*machine) : nullptr;
  }
  // Keeps what went wrong in error_ for the checks.
  bool Succeeded(const korv::Status& status) {
    error_ = status ? "" : status.GetError().text;
    return status.HasValue();
  }
  // A machine with a plyxa-plus at 0x220 and an 8-bit M8 plyxa at 0x300.
  void MakeTwoBoards() {
    // The machine is local, so it closes when this helper returns and the test can open the files
    // itself.
    auto machine = Open(Machine::Missing::kCreateEmpty);
    ASSERT_TRUE(machine) << error_;
    BoardConfig plus = Config("plyxa-plus", 0x220);
    BoardConfig plyxa = Config("plyxa", 0x300, 0xD000, 8, true);
    ASSERT_TRUE(Succeeded(machine->Add(plus))) << error_;
    ASSERT_TRUE(Succeeded(machine->Add(plyxa))) << error_;
  }
  std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  fs::path dir_;
  std::string path_;
  std::string error_;
};

TEST_F(MachineTest, BoardsKeepTheirStateAcrossOpens) {
  MakeTwoBoards();
  {
    // The inner scope closes the machine, so the values read below must come from the files and
    // not from live objects.
    auto machine = Open();
    ASSERT_TRUE(machine) << error_;
    ASSERT_EQ(machine->BoardCount(), 2u);
    machine->BoardAt(0).WritePort(0x220 + 0x801, 0x5A);
    // Segment 0xD000 times 16 is 0xD0000, the first byte of the second board's memory.
    machine->BoardAt(1).WriteMemory(0xD0000, 0x77);
  }
  auto machine = Open();
  ASSERT_TRUE(machine) << error_;
  uint8_t value = 0;
  EXPECT_TRUE(machine->BoardAt(0).ReadPort(0x220 + 0x801, value));
  EXPECT_EQ(value, 0x5A);
  EXPECT_TRUE(machine->BoardAt(1).ReadMemory(0xD0000, value));
  EXPECT_EQ(value, 0x77);
  EXPECT_EQ(machine->ConfigAt(1).depth, 8);
  EXPECT_TRUE(machine->ConfigAt(1).m8);
  EXPECT_TRUE(fs::exists(dir_ / "lab-220.board"));
  EXPECT_TRUE(fs::exists(dir_ / "lab-300.board"));
}

TEST_F(MachineTest, MissingMachineIsCreatedOnlyWhenAsked) {
  EXPECT_FALSE(Open());
  EXPECT_NE(error_.find(path_), std::string::npos);
  EXPECT_NE(error_.find("no such machine file"), std::string::npos);
  EXPECT_FALSE(fs::exists(path_));
  auto machine = Open(Machine::Missing::kCreateDefault);
  ASSERT_TRUE(machine) << error_;
  ASSERT_EQ(machine->BoardCount(), 1u);
  EXPECT_EQ(machine->ConfigAt(0).kind, "plyxa-plus");
  EXPECT_EQ(machine->ConfigAt(0).io, 0x220);
  EXPECT_EQ(machine->ConfigAt(0).segment, 0xA000);
  // The old machine has to go first: in a bare assignment, Open would run while the old one still
  // held the lock, and be refused. The reopen uses kRefuse, so it also shows that the default
  // machine reached the disk.
  machine.reset();
  machine = Open();
  ASSERT_TRUE(machine) << error_;
  EXPECT_EQ(machine->BoardCount(), 1u);
}

TEST_F(MachineTest, AddAndRemoveKeepTheMachineConsistent) {
  MakeTwoBoards();
  auto machine = Open();
  ASSERT_TRUE(machine);
  EXPECT_FALSE(Succeeded(machine->Add(Config("plyxa", 0x220))));
  EXPECT_NE(error_.find("already has a board at I/O 0x220"), std::string::npos) << error_;
  EXPECT_FALSE(Succeeded(machine->Add(Config("plyxa", 0x240, 0xA000, 16, true))));
  // A refused Add must not leave a board file behind.
  EXPECT_FALSE(fs::exists(dir_ / "lab-240.board"));
  EXPECT_FALSE(Succeeded(machine->Remove(0x250)));
  ASSERT_TRUE(Succeeded(machine->Remove(0x220))) << error_;
  EXPECT_FALSE(fs::exists(dir_ / "lab-220.board"));
  machine.reset();
  machine = Open();
  ASSERT_TRUE(machine) << error_;
  ASSERT_EQ(machine->BoardCount(), 1u);
  // The board that was second is now at index 0.
  EXPECT_EQ(machine->ConfigAt(0).io, 0x300);
}

// Each case spoils a good two-board machine; opening it must fail with a
// message that names the spoilt file.
struct Spoilt {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* file;  // named in the message
  std::function<void(const fs::path& dir)> spoil;
};

// Changes the first occurrence only. If `from` is absent, find gives npos and replace throws, so a
// case whose text no longer matches the machine file fails instead of testing an unspoilt one.
void Replace(const fs::path& path, const std::string& from, const std::string& to) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text.replace(text.find(from), from.size(), to);
  std::ofstream(path, std::ios::trunc) << text;
}

void PokeBoardFile(const fs::path& path, size_t at, const void* bytes, size_t size) {
  // Opening for both input and output keeps the rest of the file; output alone would truncate it.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(std::streamoff(at));
  file.write(static_cast<const char*>(bytes), std::streamsize(size));
}

// `file` is the file to be blamed, not always the one edited: the last case changes 0x220 to 0x230
// in lab.machine, yet the message must name lab-220.board, whose saved state still belongs to
// 0x220.
const Spoilt kSpoilt[] = {
    {"ForeignMachineFile", "lab.machine",
     [](const fs::path& dir) { std::ofstream(dir / "lab.machine") << "[boards]\nplyxa=1\n"; }},
    {"EmptyMachineFile", "lab.machine",
     [](const fs::path& dir) { std::ofstream(dir / "lab.machine", std::ios::trunc); }},
    {"TruncatedMachineFile", "lab.machine",
     [](const fs::path& dir) {
       fs::resize_file(dir / "lab.machine", fs::file_size(dir / "lab.machine") - 3);
     }},
    {"UnknownKind", "lab.machine",
     [](const fs::path& dir) { Replace(dir / "lab.machine", "plyxa-plus ", "plyxa-max  "); }},
    {"BadNumber", "lab.machine",
     [](const fs::path& dir) { Replace(dir / "lab.machine", "0x300", "0x3G0"); }},
    {"MissingField", "lab.machine",
     [](const fs::path& dir) { Replace(dir / "lab.machine", " lab-300.board", ""); }},
    {"StateFileAsPath", "lab.machine",
     [](const fs::path& dir) {
       Replace(dir / "lab.machine", "lab-300.board", "../lab-300.board");
     }},
    {"MissingBoardFile", "lab-300.board",
     [](const fs::path& dir) { fs::remove(dir / "lab-300.board"); }},
    {"TruncatedBoardFile", "lab-220.board",
     [](const fs::path& dir) { fs::resize_file(dir / "lab-220.board", 100); }},
    {"EmptyBoardFile", "lab-220.board",
     [](const fs::path& dir) { fs::resize_file(dir / "lab-220.board", 0); }},
    {"ForeignBoardFile", "lab-220.board",
     [](const fs::path& dir) { PokeBoardFile(dir / "lab-220.board", 0, "GIF89a", 6); }},
    {"BoardFileOfAnotherKind", "lab-220.board",
     [](const fs::path& dir) {
       // The copy is intact in itself; it only belongs to a plyxa where the machine file lists a
       // plyxa-plus.
       fs::copy_file(dir / "lab-300.board", dir / "lab-220.board",
                     fs::copy_options::overwrite_existing);
     }},
    {"BoardFileOfAnotherVersion", "lab-220.board",
     [](const fs::path& dir) {
       uint32_t version = 99;
       PokeBoardFile(dir / "lab-220.board", offsetof(BoardFileHeader, version), &version, 4);
     }},
    {"DamagedBoardState", "lab-220.board",
     [](const fs::path& dir) {
       uint8_t mode = 200;
       // The state follows the header in the file, so the position is the header's size plus the
       // two member offsets. The header stays as it was, leaving the state's contents as the only
       // ground for refusal.
       PokeBoardFile(
           dir / "lab-220.board",
           sizeof(BoardFileHeader) + offsetof(PlyxaPlusState, eeprom) + offsetof(EepromState, mode),
           &mode, 1);
     }},
    {"BoardStateOfAnotherAddress", "lab-220.board",
     [](const fs::path& dir) { Replace(dir / "lab.machine", "0x220 ", "0x230 "); }},
};

class SpoiltMachineTest : public MachineTest, public ::testing::WithParamInterface<Spoilt> {};

TEST_P(SpoiltMachineTest, RefusesWithTheFileNamed) {
  MakeTwoBoards();
  GetParam().spoil(dir_);
  // Read after the damage, so the comparison covers what Open does. For the removed board file
  // both reads should be empty, and a fresh board written in its place would show as a difference.
  std::string before = Read(dir_ / GetParam().file);
  EXPECT_FALSE(Open());
  EXPECT_NE(error_.find((dir_ / GetParam().file).string()), std::string::npos) << error_;
  // Never a silently fresh board: the spoilt file is left as it was.
  EXPECT_EQ(Read(dir_ / GetParam().file), before);
}

INSTANTIATE_TEST_SUITE_P(Files, SpoiltMachineTest, ::testing::ValuesIn(kSpoilt),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MachineTest, SecondOpenerIsRefusedWhileTheFirstHoldsTheMachine) {
  MakeTwoBoards();
  auto first = Open();
  ASSERT_TRUE(first) << error_;
  // A wait of 50 ms instead of the default keeps the expected refusal quick.
  EXPECT_FALSE(Open(Machine::Missing::kRefuse, 50));
  EXPECT_NE(error_.find("in use by another program"), std::string::npos) << error_;
  EXPECT_NE(error_.find(path_), std::string::npos);
  first.reset();
  EXPECT_TRUE(Open(Machine::Missing::kRefuse, 50)) << error_;
}

TEST_F(MachineTest, BoardFileIsLockedWhileOpen) {
  MakeTwoBoards();
  auto machine = Open();
  ASSERT_TRUE(machine);
  std::string boardPath = (dir_ / "lab-220.board").string();
  // Opening the board file directly goes round the machine file's lock, so the refusal must come
  // from the board file's own. Both opens are in one process, where POSIX record locks alone would
  // not conflict.
  korv::Expected<std::unique_ptr<BoardFile>> second =
      BoardFile::Open(boardPath, *FindKind("plyxa-plus"), 50);
  ASSERT_FALSE(second);
  EXPECT_NE(second.GetError().text.find(boardPath + ": in use by another program"),
            std::string::npos)
      << second.GetError().text;
}

}  // namespace
}  // namespace pc::boards
