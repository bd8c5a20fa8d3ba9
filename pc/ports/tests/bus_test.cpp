/*
 * Drives the port bus through the calls a board program makes and checks the values read back, the
 * trace text, the machine files on disk and who holds the machine. MakeMachine writes a machine
 * file without going through the bus; the first access then opens whatever the environment
 * variables name and keeps it until Close or Release. The bus, the chosen family and the
 * environment are shared by the whole process, so the fixture sets them before each test and puts
 * them back afterwards. Variables have to be set before the first access, since the machine is
 * opened there.
 */
#include "pc/ports/bus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "pc/boards/machine.h"
#include "pc/dos/dos.h"
#include "pc/ports/backend.h"

namespace pc::ports {
namespace {

namespace fs = std::filesystem;

// I/O bases of the two boards. Expected texts show the sum: kPlus + 0x801 is port 0x0A21, kPlus +
// 0xC01 is 0x0E21.
constexpr uint16_t kPlus = 0x220;
constexpr uint16_t kPlyxa = 0x300;

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time out of each other's
    // folders; what an earlier process with the same id left is removed.
    dir_ = fs::temp_directory_path() /
           ("korv-bus-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    machine_ = (dir_ / "pc.machine").string();
    setenv("PC_MACHINE", machine_.c_str(), 1);
    // Default machine files go below this folder, so a test that unsets PC_MACHINE still stays
    // inside dir_.
    setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    unsetenv("PC_TRACE");
    unsetenv("PC_PORTS");
  }
  void TearDown() override {
    // Close comes first because it writes the boards' state back, which needs their folder still
    // in place.
    Close();
    UseFamily(Family::kPlyxaPlus);
    unsetenv("PC_MACHINE");
    unsetenv("PC_TRACE");
    unsetenv("PC_PORTS");
    fs::remove_all(dir_);
  }
  // A plyxa-plus at 0x220 and an 8-bit plyxa at 0x300, window at 0xD000.
  void MakeMachine() {
    // The machine is a local, so it is let go on return; the bus could not open it while this
    // function still held it.
    korv::Expected<std::unique_ptr<boards::Machine>> machine =
        boards::Machine::Open(machine_, boards::Machine::Missing::kCreateEmpty, "");
    ASSERT_TRUE(machine) << machine.GetError().text;
    boards::BoardConfig plus;
    plus.kind = "plyxa-plus";
    plus.io = kPlus;
    boards::BoardConfig plyxa;
    plyxa.kind = "plyxa";
    plyxa.io = kPlyxa;
    plyxa.segment = 0xD000;
    plyxa.depth = 8;
    korv::Status added = (*machine)->Add(plus);
    ASSERT_TRUE(added) << added.GetError().text;
    added = (*machine)->Add(plyxa);
    ASSERT_TRUE(added) << added.GetError().text;
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const fs::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Runs `body` as a program would, with standard error caught.
  int RunCapturingErrors(const std::function<void()>& body, std::string& errors) {
    ::testing::internal::CaptureStderr();
    // The result is 0 when `body` returns; when the bus stops the program, it is that exit status
    // instead.
    int code = dos::RunProgram([&] {
      body();
      return 0;
    });
    errors = ::testing::internal::GetCapturedStderr();
    return code;
  }

  fs::path dir_;
  std::string machine_;
};

TEST_F(BusTest, RoutesPortsAndMemoryToTheBoardsThatDecodeThem) {
  MakeMachine();
  OutByte(kPlus + 0x801, 0x5A);  // PLYXA+ MASK1
  EXPECT_EQ(InByte(kPlus + 0x801), 0x5A);
  OutWord(kPlyxa + 2048, 0x1234);  // PLYXA write mask, low then high byte
  OutWord(kPlyxa + 2048, 0);
  WriteMemoryByte(0xD000, 0x0010, 0x77);
  EXPECT_EQ(ReadMemoryByte(0xD000, 0x0010), 0x77);
  // 0xCFFF0 + 0x0020 = 0xD0010, the same as 0xD0000 + 0x0010.
  EXPECT_EQ(ReadMemoryByte(0xCFFF, 0x0020), 0x77);  // the same linear address
  WriteMemoryWord(0xD000, 0x0020, 0xBEEF);
  EXPECT_EQ(ReadMemoryWord(0xD000, 0x0020), 0xBEEF);
  // Nobody decodes these: the bus floats high and writes go nowhere.
  OutByte(0x0100, 0x00);
  EXPECT_EQ(InByte(0x0100), 0xFF);
  EXPECT_EQ(InWord(kPlus + 4), 0xFFFF);
  WriteMemoryByte(0x1000, 0, 0x00);
  EXPECT_EQ(ReadMemoryByte(0x1000, 0), 0xFF);
  EXPECT_EQ(ReadMemoryWord(0xA000, 0), 0xFFFF);  // the PLYXA+ maps no memory
  // A word read at the PLYXA+'s last two ports: each byte from its own port.
  EXPECT_EQ(InWord(kPlus + 0x800), 0x5AFF);  // the strobe reads 0xFF, MASK1 0x5A
}

TEST_F(BusTest, BoardsKeepWhatTheLastProgramLeft) {
  MakeMachine();
  OutByte(kPlus + 0xC01, 0x3C);
  WriteMemoryByte(0xD000, 5, 0x42);
  Close();
  // This access opens the machine again, so both values come from what Close wrote back.
  EXPECT_EQ(InByte(kPlus + 0xC01), 0x3C);
  EXPECT_EQ(ReadMemoryByte(0xD000, 5), 0x42);
}

TEST_F(BusTest, TraceHasOneLinePerAccess) {
  MakeMachine();
  std::string trace = (dir_ / "trace.txt").string();
  setenv("PC_TRACE", trace.c_str(), 1);
  OutByte(kPlus + 0x801, 0x3F);
  InByte(kPlus + 0x801);
  // The low byte 0x34 goes to the strobe at 0x0A20 and the high byte 0x12 to MASK1 at 0x0A21, so
  // the word read next is 0x12FF.
  OutWord(0x0A20, 0x1234);
  InWord(0x0A20);
  WriteMemoryByte(0xD000, 0x0010, 0x3F);
  ReadMemoryWord(0xA000, 0x0002);
  // The trace is complete only once the bus is closed.
  Close();
  EXPECT_EQ(Read(trace),
            "out 0x0A21 b 0x3F\n"
            "in 0x0A21 b 0x3F\n"
            "out 0x0A20 w 0x1234\n"
            "in 0x0A20 w 0x12FF\n"  // the underscan strobe and MASK1
            "wr 0xD000:0x0010 b 0x3F\n"
            "rd 0xA000:0x0002 w 0xFFFF\n");
}

TEST_F(BusTest, DefaultMachinesAreMadePerFamily) {
  unsetenv("PC_MACHINE");
  EXPECT_EQ(InByte(kPlus + 0x402), 0x00);  // a PLYXA+ control register
  Close();
  fs::path korv = dir_ / "state" / "korv";
  EXPECT_NE(Read(korv / "plyxa-plus.machine").find("plyxa-plus  0x220  0xA000"), std::string::npos);
  // Chosen while the bus is closed, since the family matters when the next access opens a machine.
  UseFamily(Family::kPlyxa);
  WriteMemoryByte(0xA000, 0, 0x99);  // a 32-bit PLYXA's window
  EXPECT_EQ(ReadMemoryByte(0xA000, 0), 0x99);
  Close();
  EXPECT_NE(Read(korv / "plyxa.machine").find("plyxa       0x220  0xA000  32"), std::string::npos);
}

// Each case is a machine the bus cannot use; the program stops with the
// machine failure status and a message saying what and where.
TEST_F(BusTest, StopsWithAClearMessageWhenTheMachineCannotBeUsed) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;
  };
  std::string missing = machine_;
  const Case cases[] = {
      {"missing machine", [] {}, missing + ": no such machine file"},
      {"truncated board",
       [&] {
         MakeMachine();
         fs::resize_file(dir_ / "pc-220.board", 10);
       },
       (dir_ / "pc-220.board").string() + ": "},
      {"unknown backend", [] { setenv("PC_PORTS", "emulated", 1); },
       "PC_PORTS=emulated: unknown; use sim or hardware"},
      {"unwritable trace", [&] { setenv("PC_TRACE", (dir_ / "no" / "t").c_str(), 1); },
       "PC_TRACE=" + (dir_ / "no" / "t").string() + ": cannot write the trace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so the cut board file of one case cannot decide the
    // next.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    unsetenv("PC_PORTS");
    unsetenv("PC_TRACE");
    c.arrange();
    std::string errors;
    EXPECT_EQ(RunCapturingErrors([] { InByte(kPlus); }, errors), kMachineFailureExit);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    Close();
  }
}

// The program's end closes the bus once the program has wired it, and
// again at the end of each later program of the process. (No other test of
// this process wires it.)
TEST_F(BusTest, TheProgramsEndClosesTheBusOnceWired) {
  MakeMachine();
  const auto heldAfterARun = [&] {
    EXPECT_EQ(dos::RunProgram([] {
                InByte(kPlus);
                return 0;
              }),
              0);
    // True when the machine cannot be opened because the bus still has it. If it does open, the
    // temporary is destroyed with this statement and the machine is free again.
    return !boards::Machine::Open(machine_, boards::Machine::Missing::kRefuse, "", 50);
  };
  EXPECT_TRUE(heldAfterARun()) << "not wired: the bus stays open after the program";
  // Lets go of what the unwired run left open, so the next run opens the machine anew.
  Close();
  WireBusClose();
  EXPECT_FALSE(heldAfterARun());
  EXPECT_FALSE(heldAfterARun()) << "the next program of the process closes it too";
}

TEST_F(BusTest, HoldsTheMachineSoNoOtherProgramChangesIt) {
  MakeMachine();
  // MakeMachine has already let the machine go; this access is what makes the bus hold it.
  InByte(kPlus);
  korv::Expected<std::unique_ptr<boards::Machine>> other =
      boards::Machine::Open(machine_, boards::Machine::Missing::kRefuse, "", 50);
  ASSERT_FALSE(other);
  EXPECT_NE(other.GetError().text.find("in use by another program"), std::string::npos)
      << other.GetError().text;
  Close();
  other = boards::Machine::Open(machine_, boards::Machine::Missing::kRefuse, "", 50);
  EXPECT_TRUE(other) << other.GetError().text;
}

// A backend lent to the bus takes every access in place of the machine,
// which it lets go; after Close the machine answers again as it was left.
TEST_F(BusTest, LentBackendTakesOverUntilClose) {
  // Reads answer with a value computed from the address and writes are logged in decimal, so each
  // result shows which call arrived and with what linear address.
  class Recorder : public Backend {
   public:
    uint8_t InByte(uint16_t port) override { return uint8_t(port); }
    void OutByte(uint16_t port, uint8_t value) override { log += Line("ob", port, value); }
    uint16_t InWord(uint16_t port) override { return uint16_t(port + 1); }
    void OutWord(uint16_t port, uint16_t value) override { log += Line("ow", port, value); }
    uint8_t ReadMemoryByte(uint32_t linear) override { return uint8_t(linear >> 4); }
    void WriteMemoryByte(uint32_t linear, uint8_t value) override {
      log += Line("mb", linear, value);
    }
    uint16_t ReadMemoryWord(uint32_t linear) override { return uint16_t(linear >> 4); }
    void WriteMemoryWord(uint32_t linear, uint16_t value) override {
      log += Line("mw", linear, value);
    }
    korv::Status CheckState() override { return {}; }
    std::string log;

   private:
    static std::string Line(const char* what, uint32_t where, uint32_t value) {
      return std::string(what) + " " + std::to_string(where) + " " + std::to_string(value) + "\n";
    }
  };
  MakeMachine();
  OutByte(kPlus + 0x801, 0x5A);  // the machine holds MASK1 = 0x5A
  Recorder recorder;
  // The bus works on this very object, as the log read below shows, so it has to outlive its use
  // up to Close.
  UseBackend(recorder);
  {
    // The block ends this hold, so the machine is free when the bus opens it again after Close.
    korv::Expected<std::unique_ptr<boards::Machine>> other =
        boards::Machine::Open(machine_, boards::Machine::Missing::kRefuse, "", 50);
    ASSERT_TRUE(other) << "the machine is let go: " << other.GetError().text;
  }
  EXPECT_EQ(InByte(kPlus + 0x801), 0x21);
  EXPECT_EQ(InWord(0x0A20), 0x0A21);
  // 0xD0010 >> 4 is 0xD001, cut to the byte 0x01; the word read below keeps all of 0xD002.
  EXPECT_EQ(ReadMemoryByte(0xD000, 0x0010), 0x01);
  EXPECT_EQ(ReadMemoryWord(0xD000, 0x0020), 0xD002);
  OutByte(kPlus + 0x801, 0x11);
  OutWord(0x0A20, 0x1234);
  WriteMemoryByte(0xD000, 0x0010, 0x77);
  WriteMemoryWord(0xD000, 0x0020, 0xBEEF);
  EXPECT_EQ(recorder.log,
            "ob 2593 17\n"
            "ow 2592 4660\n"
            "mb 851984 119\n"
            "mw 852000 48879\n");
  Close();
  // The 0x11 written meanwhile went to the recorder alone, so MASK1 still has its earlier value.
  EXPECT_EQ(InByte(kPlus + 0x801), 0x5A);
}

TEST_F(BusTest, ReleasedMachineServesAnotherProgramAndTheTraceGoesOn) {
  MakeMachine();
  std::string trace = (dir_ / "trace.txt").string();
  setenv("PC_TRACE", trace.c_str(), 1);
  OutByte(kPlus + 0xC01, 0x3C);
  Release();
  {
    // Stands in for the child program; its hold ends with the block, before the bus takes the
    // machine back.
    korv::Expected<std::unique_ptr<boards::Machine>> child =
        boards::Machine::Open(machine_, boards::Machine::Missing::kRefuse, "", 50);
    ASSERT_TRUE(child) << child.GetError().text;
  }
  EXPECT_EQ(InByte(kPlus + 0xC01), 0x3C);
  Close();
  // The line from before Release is still there: reopening continues the trace file instead of
  // starting it over.
  EXPECT_EQ(Read(trace), "out 0x0E21 b 0x3C\nin 0x0E21 b 0x3C\n");
}

}  // namespace
}  // namespace pc::ports
