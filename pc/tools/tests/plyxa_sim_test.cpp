// plyxa-sim as a user runs it: each call is a process of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/tests/held_run.h"
#include "pc/boards/machine.h"
#include "pc/boards/tests/json.h"
#include "pc/ports/bus.h"

namespace {

namespace fs = std::filesystem;

// 1 GB of address space, except under the address and thread sanitizers,
// which reserve far more than they use.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr char kBounded[] = "";
#else
// ulimit counts in KiB, so 1000000 is about 1 GB. The trailing "; " lets Sim put this in front of
// its command: the limit is set in the shell that std::system starts, and the tool inherits it.
constexpr char kBounded[] = "ulimit -v 1000000; ";
#endif
using pc::boards::testing::Json;

// One finished run of the tool. The status is its exit code, or -1 if the shell did not exit
// normally; 124 means that timeout ended it after 20 seconds. No test expects either, so a hang or
// a crash fails the status check.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// Gives each test a directory of its own and points the tool at it through the environment, which
// child processes inherit. The machine file is only named here, not made: a test that runs dump
// before any add finds none.
class PlyxaSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("korv-plyxa-sim-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a directory left by an earlier run may bear the same name; its
    // boards would upset the counts below.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    machine_ = (dir_ / "lab.machine").string();
    setenv("PC_MACHINE", machine_.c_str(), 1);
    // Tests that unset PC_MACHINE fall back to the state folder, so this keeps them out of the
    // user's own machines.
    setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
  }
  void TearDown() override {
    // Ports opened by a test in this process are closed before the files behind them are deleted.
    pc::ports::Close();
    unsetenv("PC_MACHINE");
    fs::remove_all(dir_);
  }

  // plyxa-sim with `args`, in bounded time and memory; `environment` as
  // "NAME=value" words before it.
  Result Sim(const std::string& args, const std::string& environment = "") {
    // Each call overwrites both files, so the texts are copied into the Result. The arguments go
    // to the shell unquoted: it splits them at spaces, and a path containing one would become two
    // words.
    std::string out = (dir_ / "out.txt").string();
    std::string err = (dir_ / "err.txt").string();
    // Variables given to env override those set in SetUp, for this one run only; with none given,
    // env just starts timeout.
    std::string command = std::string(kBounded) + "env " + environment + " timeout 20 " +
                          std::string(KORV_BIN) + "/plyxa-sim " + args + " >" + out + " 2>" + err;
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }
  Json Dump(const std::string& args = "") {
    Result result = Sim("dump " + args);
    // The fatal ASSERT macros work only in functions returning void, so a failure here is recorded
    // and the caller goes on with whatever was parsed.
    EXPECT_EQ(result.status, 0) << result.err;
    bool ok = false;
    Json dump = pc::boards::testing::ParseJson(result.out, ok);
    EXPECT_TRUE(ok) << result.out;
    return dump;
  }
  // Binary mode matters because raw frames and PNG files are compared byte for byte. A file that
  // cannot be opened reads as an empty string.
  static std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
  std::string machine_;
};

TEST_F(PlyxaSimTest, BoardMadeByOneProcessIsSeenByTheNext) {
  ASSERT_EQ(Sim("add plyxa-plus --io 0x240 --memory 0xC000 --memory-config 0x40AA").status, 0);
  // A program's run, then plyxa-sim again: the board as the program left it.
  pc::ports::OutByte(0x240 + 0x801, 0x5A);
  pc::ports::InByte(0x240 + 0x802);
  // The ports are released before the dump, since a machine held by one process is refused to
  // another, as DamagedOrBusyMachineIsNamed checks.
  pc::ports::Close();
  Json dump = Dump();
  ASSERT_EQ(dump["boards"].items.size(), 1u);
  const Json& board = dump["boards"][0];
  EXPECT_EQ(board["kind"].text, "plyxa-plus");
  EXPECT_EQ(board["io"].Int(), 0x240);
  EXPECT_EQ(board["memory"].Int(), 0xC000);
  EXPECT_EQ(board["direct"][9].Int(), 0x5A);
  EXPECT_EQ(board["scan"].text, "overscan");
  EXPECT_EQ(board["indirect"].items.size(), 256u);
  // The dump writes the EEPROM as two hex digits a byte, so byte 0x54 starts at character 168. The
  // word 0x40AA given to add is stored low byte first and reads "aa40".
  EXPECT_EQ(board["eeprom"].text.substr(0x54 * 2, 4), "aa40");
  EXPECT_EQ(board["eeprom"].text.substr(0, 6), "48414c");  // "HAL"
  // These entries come out as null rather than 0 on a board whose only port write so far is the
  // one above.
  EXPECT_TRUE(board["dac"]["72"][0].IsNull());
  EXPECT_TRUE(board["dac"]["76"][7].IsNull());
  EXPECT_TRUE(board["pll"][1].IsNull());
  // Reset returns the written register to 0 but keeps the EEPROM, where the memory configuration
  // given to add is still found.
  EXPECT_EQ(Sim("reset --io 0x240").status, 0);
  EXPECT_EQ(Dump()["boards"][0]["direct"][9].Int(), 0);
  EXPECT_EQ(Dump()["boards"][0]["eeprom"].text.substr(0x54 * 2, 4), "aa40");
}

TEST_F(PlyxaSimTest, EepromChoices) {
  std::ofstream(dir_ / "image.bin", std::ios::binary) << "\x01\x02\x03";
  ASSERT_EQ(Sim("add plyxa-plus --io 0x220 --eeprom " + (dir_ / "image.bin").string()).status, 0);
  ASSERT_EQ(Sim("add plyxa-plus --io 0x280 --no-signature").status, 0);
  Json boards = Dump()["boards"];
  // The image has three bytes; the byte after them reads ff, so a short image is padded with ff
  // and not with zeros.
  EXPECT_EQ(boards[0]["eeprom"].text.substr(0, 8), "010203ff");
  EXPECT_EQ(boards[1]["eeprom"].text.substr(0, 4), "ffff");
  EXPECT_EQ(boards[1]["eeprom"].text.substr(0x54 * 2, 4), "ffff");
  // One byte more than the 256 the EEPROM holds, the smallest image that is too long.
  std::ofstream(dir_ / "big.bin", std::ios::binary) << std::string(257, 'x');
  Result big = Sim("add plyxa-plus --io 0x2C0 --eeprom " + (dir_ / "big.bin").string());
  EXPECT_EQ(big.status, 1);
  EXPECT_NE(big.err.find("big.bin: an EEPROM image has 1 to 256 bytes"), std::string::npos);
}

TEST_F(PlyxaSimTest, PlyxaBoardsDumpFrameAndRender) {
  ASSERT_EQ(Sim("add plyxa --io 0x300 --depth 8 --m8").status, 0);
  ASSERT_EQ(Sim("add plyxa-plus").status, 0);
  Json dump = Dump("--io 0x300");
  ASSERT_EQ(dump["boards"].items.size(), 1u);
  EXPECT_EQ(dump["boards"][0]["kind"].text, "plyxa");
  EXPECT_EQ(dump["boards"][0]["depth"].Int(), 8);
  EXPECT_TRUE(dump["boards"][0]["m8"].boolean);
  // No --io is given although the machine holds two boards: frame finds the plyxa by itself. At
  // depth 8 a pixel is one byte, so the file has 512 * 512 = 262144 bytes.
  ASSERT_EQ(Sim("frame " + (dir_ / "frame.raw").string()).status, 0);
  EXPECT_EQ(fs::file_size(dir_ / "frame.raw"), 512u * 512u);
  ASSERT_EQ(Sim("render " + (dir_ / "board.png").string() + " --io 0x300").status, 0);
  // A PNG file starts with the byte 0x89, so the letters are looked for from the second byte on.
  EXPECT_EQ(Read(dir_ / "board.png").substr(1, 3), "PNG");
  // "-" is standard output, as everywhere else; no file gets that name.
  Result frame = Sim("frame - --io 0x300"), picture = Sim("render - --io 0x300");
  EXPECT_EQ(frame.status, 0) << frame.err;
  EXPECT_EQ(frame.out, Read(dir_ / "frame.raw"));
  EXPECT_EQ(picture.status, 0) << picture.err;
  EXPECT_EQ(picture.out, Read(dir_ / "board.png"));
  EXPECT_FALSE(fs::exists("-"));
  // Onto a device it writes into the device, and fails without touching the
  // node; a FIFO no one reads fails at once.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  // Opening a FIFO for writing normally waits for a reader. If the tool waited, timeout would end
  // it with 124, so status 1 shows that it gave up by itself.
  for (const char* command : {"frame", "render"}) {
    Result full = Sim(std::string(command) + " /dev/full --io 0x300");
    EXPECT_EQ(full.status, 1) << command;
    EXPECT_NE(full.err.find("/dev/full: cannot write the"), std::string::npos) << full.err;
    Result fifo = Sim(std::string(command) + " " + (dir_ / "fifo").string() + " --io 0x300");
    EXPECT_EQ(fifo.status, 1) << command;
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  }
  // A tool that wrote a temporary file and renamed it over the target would, with enough rights,
  // have put a regular file in place of the device.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  Result notPlyxa = Sim("frame " + (dir_ / "f.raw").string() + " --io 0x220");
  EXPECT_EQ(notPlyxa.status, 1);
  EXPECT_NE(notPlyxa.err.find("not a plyxa"), std::string::npos);
}

TEST_F(PlyxaSimTest, ListAndRemove) {
  ASSERT_EQ(Sim("add plyxa-plus").status, 0);
  ASSERT_EQ(Sim("add plyxa --io 0x300 --depth 16").status, 0);
  Result list = Sim("list");
  // The kind is padded to a common column: "plyxa-plus" and two spaces take 12 characters, as do
  // "plyxa" and seven.
  EXPECT_NE(list.out.find("plyxa-plus  io 0x220"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("plyxa       io 0x300"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("depth 16"), std::string::npos) << list.out;
  Result again = Sim("add plyxa --io 0x300");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already has a board at I/O 0x300"), std::string::npos);
  ASSERT_EQ(Sim("remove --io 0x220").status, 0);
  // A board file is named after the machine file and the I/O address in hex: lab.machine and 0x220
  // give lab-220.board.
  EXPECT_FALSE(fs::exists(dir_ / "lab-220.board"));
  EXPECT_EQ(Dump()["boards"].items.size(), 1u);
  EXPECT_EQ(Sim("remove --io 0x220").status, 1);
}

TEST_F(PlyxaSimTest, DefaultMachinesOfBothFamilies) {
  unsetenv("PC_MACHINE");
  // With no machine named, dump makes a default machine for each family and shows both in one
  // list.
  Json boards = Dump()["boards"];
  ASSERT_EQ(boards.items.size(), 2u);
  EXPECT_EQ(boards[0]["kind"].text, "plyxa-plus");
  EXPECT_EQ(boards[1]["kind"].text, "plyxa");
  EXPECT_EQ(boards[1]["depth"].Int(), 32);
  EXPECT_EQ(boards[0]["eeprom"].text.substr(0x54 * 2, 4), "ffff");
  EXPECT_TRUE(fs::exists(dir_ / "state" / "korv" / "plyxa-plus.machine"));
}

TEST_F(PlyxaSimTest, ListMakesNoMachineFile) {
  unsetenv("PC_MACHINE");
  const fs::path folder = dir_ / "state" / "korv";
  Result list = Sim("list");
  EXPECT_EQ(list.status, 0) << list.err;
  // The whole output is compared, so the order of the families and the wording are fixed here too.
  EXPECT_EQ(list.out, (folder / "plyxa-plus.machine").string() + "\n  no machine file yet\n" +
                          (folder / "plyxa.machine").string() + "\n  no machine file yet\n");
  EXPECT_FALSE(fs::exists(folder / "plyxa-plus.machine"));
  EXPECT_FALSE(fs::exists(folder / "plyxa.machine"));
  // A named machine file that is not there is an error, as before.
  EXPECT_EQ(Sim("list", "PC_MACHINE=" + (dir_ / "none.machine").string()).status, 1);
}

TEST_F(PlyxaSimTest, UsageErrorsExitTwo) {
  // Each line must fail on its arguments alone. No machine file exists in this test, so a command
  // that got as far as opening one would not end with 2. Among the cases, 0x10000 is one past the
  // highest 16-bit port, and --no-signature is refused together with --memory-config.
  for (const char* args :
       {"", "fly", "add", "add plyxa-max", "add plyxa-plus --depth 8", "add plyxa --m8",
        "add plyxa --depth 12", "add plyxa-plus --no-signature --memory-config 0xFFFF",
        "add plyxa-plus --io", "add plyxa-plus --io 0x10000", "remove", "dump --io zz", "frame",
        "list --io 0x220", "dump extra", "reset --frobnicate"}) {
    Result result = Sim(args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_NE(result.err.find("usage: plyxa-sim"), std::string::npos) << args;
  }
  // Help that was asked for is an answer, on standard output with status 0; the usage text after
  // an error goes to standard error.
  Result help = Sim("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: plyxa-sim add plyxa-plus"), std::string::npos);
}

TEST_F(PlyxaSimTest, DamagedOrBusyMachineIsNamed) {
  Result missing = Sim("dump");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(machine_ + ": no such machine file"), std::string::npos);
  ASSERT_EQ(Sim("add plyxa-plus").status, 0);
  fs::resize_file(dir_ / "lab-220.board", 64);
  Result damaged = Sim("dump");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find((dir_ / "lab-220.board").string() + ": truncated"), std::string::npos)
      << damaged.err;
  fs::remove(dir_ / "lab-220.board");
  // The header line alone is a sound machine without boards. It replaces the list that still named
  // the deleted board file, so that Open succeeds below.
  std::ofstream(machine_, std::ios::trunc) << "korv machine 1\n";
  // The holder lives to the end of the test, so this process still has the machine open while list
  // runs.
  korv::Expected<std::unique_ptr<pc::boards::Machine>> holder =
      pc::boards::Machine::Open(machine_, pc::boards::Machine::Missing::kRefuse, "");
  ASSERT_TRUE(holder) << holder.GetError().text;
  Result busy = Sim("list");
  EXPECT_EQ(busy.status, 1);
  EXPECT_NE(busy.err.find(machine_ + ": in use by another program"), std::string::npos);
}

// A damaged board file is named by every command but mended by reset and
// remove, which say what they did.
TEST_F(PlyxaSimTest, ResetAndRemoveMendDamagedBoardFiles) {
  ASSERT_EQ(Sim("add plyxa-plus").status, 0);
  ASSERT_EQ(Sim("add plyxa --io 0x300 --depth 8").status, 0);
  fs::path plus = dir_ / "lab-220.board", plyxa = dir_ / "lab-300.board";
  fs::resize_file(plyxa, 100);
  EXPECT_EQ(Sim("list").status, 1);
  // Without --io reset goes through both boards: the sound one is reset in place, the truncated
  // one is made again.
  Result reset = Sim("reset");
  ASSERT_EQ(reset.status, 0) << reset.err;
  EXPECT_NE(reset.out.find("reset plyxa-plus at I/O 0x220 in " + machine_), std::string::npos)
      << reset.out;
  EXPECT_NE(reset.out.find("made plyxa at I/O 0x300 in " + machine_ +
                           " anew; its board file was damaged: " + plyxa.string() + ": truncated"),
            std::string::npos)
      << reset.out;
  Json boards = Dump()["boards"];
  ASSERT_EQ(boards.items.size(), 2u);
  // Depth 8 differs from the 32 of the default machine, so the remade board has kept its own
  // setting.
  EXPECT_EQ(boards[1]["depth"].Int(), 8);

  // Removing a sound board keeps the damaged one's line.
  ASSERT_EQ(Sim("add plyxa-plus --io 0x280").status, 0);
  fs::resize_file(plyxa, 100);
  ASSERT_EQ(Sim("remove --io 0x280").status, 0);
  // The machine file is read directly, because list fails as long as one board is damaged.
  EXPECT_NE(Read(machine_).find("lab-300.board"), std::string::npos) << Read(machine_);
  ASSERT_EQ(Sim("reset --io 0x300").status, 0);

  fs::remove(plus);  // a board file gone is damaged too
  Result renew = Sim("reset --io 0x220");
  ASSERT_EQ(renew.status, 0) << renew.err;
  EXPECT_NE(renew.out.find("anew, with the factory EEPROM"), std::string::npos) << renew.out;
  EXPECT_EQ(Dump()["boards"][0]["eeprom"].text.substr(0x54 * 2, 4), "ffff");

  std::ofstream(plyxa, std::ios::trunc) << "not a board";
  Result removed = Sim("remove --io 0x300");
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_NE(removed.out.find("removed plyxa at I/O 0x300 from " + machine_ +
                             "; its board file was damaged: " + plyxa.string() +
                             ": not a korv board file"),
            std::string::npos)
      << removed.out;
  EXPECT_FALSE(fs::exists(plyxa));
  EXPECT_EQ(Dump()["boards"].items.size(), 1u);
  Result healthy = Sim("remove --io 0x220");
  // The full text is compared to show that a sound board gets no remark about damage.
  EXPECT_EQ(healthy.out, "removed plyxa-plus at I/O 0x220 from " + machine_ + "\n");
}

// Machine files, board files and EEPROM images that are not regular files,
// or files without end, are refused with a message, in bounded time and
// memory, and nothing is made.
TEST_F(PlyxaSimTest, ABoardFileShortenedWhileTheToolHoldsItIsRefused) {
  ASSERT_EQ(Sim("add plyxa --depth 8").status, 0);
  const std::string board = (dir_ / "lab-220.board").string();
  // Held at the frame's write into a FIFO, the board file open.
  korv::testing::HeldRun run;
  ASSERT_TRUE(run.Start("plyxa-sim", {"frame", (dir_ / "frame").string()},
                        {"PC_MACHINE=" + machine_}, dir_.string(), (dir_ / "frame").string(),
                        (dir_ / "held-errors.txt").string()));
  // The file must be open before it is cut. Shortened earlier, it would be refused on opening as
  // truncated, which is another message.
  ASSERT_TRUE(run.WaitUntilHeld({board}));
  fs::resize_file(board, 100);
  run.Release();
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_NE(run.Errors().find(board + ": board file shortened, replaced or removed while in use"),
            std::string::npos)
      << run.Errors();
  EXPECT_EQ(Sim("reset").status, 0);
  EXPECT_EQ(Sim("list").status, 0);
}

TEST_F(PlyxaSimTest, FilesThatAreNoFilesAreRefused) {
  fs::create_directories(dir_ / "folder");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  for (std::string eeprom :
       {(dir_ / "folder").string(), (dir_ / "fifo").string(), std::string("/dev/zero")}) {
    Result result = Sim("add plyxa-plus --eeprom " + eeprom);
    // A blocking open of the FIFO would hang and /dev/zero would never end, so the file type has
    // to be checked before the contents are read.
    EXPECT_EQ(result.status, 1) << eeprom;
    EXPECT_NE(result.err.find(eeprom + ": not a regular file"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(machine_));  // refused before the machine is touched
  EXPECT_FALSE(fs::exists(dir_ / "lab-220.board"));

  std::ofstream(dir_ / "endless.machine") << std::string(100000, 'x');
  struct Case {
    std::string machine;
    std::string said;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: not a regular file"},
      {(dir_ / "fifo").string(), "fifo: not a regular file"},
      {(dir_ / "folder").string(), "cannot open machine file"},
      {(dir_ / "endless.machine").string(), "endless.machine: damaged machine file"},
  };
  for (const Case& c : cases) {
    for (const char* command : {"list", "reset", "add plyxa"}) {
      Result result = Sim(std::string(command), "PC_MACHINE=" + c.machine);
      EXPECT_EQ(result.status, 1) << c.machine << " " << command;
      EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
  }
  // A board file of the machine that is a FIFO is left alone by remove.
  ASSERT_EQ(Sim("add plyxa --io 0x300 --depth 8").status, 0);
  fs::remove(dir_ / "lab-300.board");
  ASSERT_EQ(mkfifo((dir_ / "lab-300.board").c_str(), 0644), 0);
  Result remove = Sim("remove --io 0x300");
  // Unlike a damaged regular file, which remove deletes, something else at that path makes the
  // command fail and stays where it is.
  EXPECT_EQ(remove.status, 1);
  EXPECT_NE(remove.err.find("lab-300.board: not a regular file"), std::string::npos) << remove.err;
  EXPECT_TRUE(fs::exists(dir_ / "lab-300.board"));
}

// What list, dump and --help print is their whole answer: a standard
// output that cannot take it is status 1 with the cause; a reader that
// quits early is a failed write, not the end of the program by a signal.
TEST_F(PlyxaSimTest, AnAnswerThatCannotBeDeliveredIsStatusOne) {
  ASSERT_EQ(Sim("add plyxa --io 0x220").status, 0);
  // Sim sends standard output to a file, so the command is built by hand here to send it
  // elsewhere.
  const std::string tool = std::string(kBounded) + "timeout 20 " + KORV_BIN + "/plyxa-sim ";
  const std::string err = (dir_ / "err.txt").string(), status = (dir_ / "status").string();
  for (const char* command : {"list", "dump", "--help"}) {
    SCOPED_TRACE(command);
    const int raw = std::system((tool + command + " >/dev/full 2>" + err).c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(Read(err), "plyxa-sim: standard output: cannot be written: disk full\n");
  }
  // A frame is a megabyte: more than a pipe holds.
  std::system(("{ " + tool + "frame /dev/stdout; echo $? >" + status + "; } 2>" + err +
               " | head -c1 >/dev/null")
                  .c_str());
  // A pipeline's exit status is that of head, so the tool's own is saved by echo inside the
  // braces. At depth 32 the frame has 512 * 512 * 4 = 1048576 bytes, and head quits after one.
  EXPECT_EQ(Read(status), "1\n");
  EXPECT_EQ(Read(err), "plyxa-sim: /dev/stdout: cannot write the frame (Broken pipe)\n");
}

// On a disk too small for the board a clear refusal, no bus error, and no
// board file the machine file does not list.
TEST_F(PlyxaSimTest, FullDiskRefusesTheBoardAndLeavesNothing) {
  fs::path disk = dir_ / "disk";
  fs::create_directories(disk);
  if (std::system(
          ("mount -t tmpfs -o size=600k tmpfs " + disk.string() + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount rights)";
  }
  std::string machine = (disk / "lab.machine").string();
  // The pixels alone need 1048576 bytes at depth 32, more than the 600k of the disk.
  Result full = Sim("add plyxa --depth 32 --io 0x240", "PC_MACHINE=" + machine);
  Result list = Sim("list", "PC_MACHINE=" + machine);
  Result small = Sim("add plyxa-plus --io 0x300", "PC_MACHINE=" + machine);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(disk)) left.push_back(entry.path().filename());
  // The names are collected before this, as the files vanish with the tmpfs. No fatal check stands
  // between mount and umount: an early return would leave the disk mounted, and TearDown could not
  // remove its folder.
  std::system(("umount " + disk.string()).c_str());
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_NE(full.err.find("lab-240.board: no room for a"), std::string::npos) << full.err;
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("no boards"), std::string::npos) << list.out;
  EXPECT_EQ(small.status, 0) << small.err;  // the machine is as sound as before
  // A directory is read in no particular order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"lab-300.board", "lab.machine"}));
}

}  // namespace
