// The board programs run with PC_PORTS=hardware under hardware-path-tracer
// against a machine file, and with PC_PORTS=sim against a copy of it: what
// reached the bus, what the programs printed and the boards' registers and
// frame memory afterwards must be the same. The probe shows every in/out
// form once, and a refused iopl the message a user sees.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/tests/command_line.h"

namespace {

namespace fs = std::filesystem;

using korv::testing::Quoted;
using korv::testing::ReadText;
using Outcome = korv::testing::CommandLineRun;  // standard output and standard error

// A clean environment (nothing of the caller's board set-up leaks in), each
// run bounded to 20 seconds. In a sanitizer build the leak checker cannot
// run under a tracer, and a fault the tracer lets through must end the
// program as the signal it is, so the address sanitizer's leak check and
// both sanitizers' fault handlers are off for these runs.
Outcome RunIn(const fs::path& folder, const std::string& environment, const std::string& command) {
  const std::string line =
      "cd " + Quoted(folder.string()) +
      " && timeout 20 env -i PATH=/usr/bin:/bin HOME=" + Quoted(folder.string()) +
      " XDG_STATE_HOME=" + Quoted(folder.string()) +
      " ASAN_OPTIONS=detect_leaks=0:handle_segv=0 TSAN_OPTIONS=handle_segv=0"
      " PC_SCREEN=headless PC_MACHINE=" +
      Quoted((folder / "pc.machine").string()) + " " +
      environment + " " + command + " 2>&1";
  return korv::testing::RunCommandLine(line);
}

std::string Program(const std::string& name) {
  return Quoted(std::string(KORV_BIN) + "/" + name);
}

std::string Tracer(const std::string& options) {
  return Program("hardware-path-tracer") + " " + options + " --bus-trace bus.txt --";
}

// Calls `line` with each line of `text`.
void ForEachLine(const std::string& text, const auto& line) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    line(std::string_view(text).substr(at, end - at));
    at = end + 1;
  }
}

// The PC_TRACE lines of a simulated run as the bus of a PC sees them from
// the port layer: real-mode addresses become physical ones, the window is
// reached a byte at a time (the boards answer a word as two bytes), and
// what lies below it (the board search looks at 0x80000-0x9FFFF too) is
// system memory the port layer never maps.
std::string AsPhysicalBytes(const std::string& trace) {
  std::string result;
  ForEachLine(trace, [&](std::string_view line) {
    unsigned segment, offset, value;
    char width;
    const std::string text(line);
    if ((!line.starts_with("rd ") && !line.starts_with("wr ")) ||
        std::sscanf(text.c_str() + 3, "0x%X:0x%X %c 0x%X", &segment, &offset, &width, &value) !=
            4) {
      result += text + "\n";
      return;
    }
    const unsigned linear = segment * 16 + offset;
    if (linear < 0xA0000) return;
    for (int i = 0; i < (width == 'w' ? 2 : 1); ++i) {
      char converted[64];
      std::snprintf(converted, sizeof converted, "%.2s 0x%08X b 0x%02X\n", text.c_str(), linear + i,
                    (value >> (8 * i)) & 0xFF);
      result += converted;
    }
  });
  return result;
}

// For a program that waits on the clock (how often it polls depends on how
// fast it runs): each run of one repeated line counts once.
std::string WithoutRepeats(const std::string& trace) {
  std::string result;
  std::string_view last;
  ForEachLine(trace, [&](std::string_view line) {
    if (line != last) (result += line) += "\n";
    last = line;
  });
  return result;
}

// The tracer needs ptrace; a sandbox that forbids it skips these tests
// with its reason.
void SkipWithoutPtrace(const fs::path& folder) {
  const Outcome run = RunIn(folder, "", Tracer("") + " /bin/true");
  if (run.status == 125 && run.output.find("cannot trace") != std::string::npos) {
    GTEST_SKIP() << run.output;
  }
}

// Nothing when the two traces are equal, else the first line that differs
// (a whole trace is far too long to show).
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  size_t at = 0, line = 1;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
    if (actual[at++] == '\n') ++line;
  }
  if (at == actual.size() && at == expected.size()) return "";
  auto lineAt = [&](const std::string& text) {
    const size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
    const std::string rest = text.substr(from, text.find('\n', from) - from);
    return from >= text.size() ? std::string("(end)") : "\"" + rest + "\"";
  };
  return "line " + std::to_string(line) + ": " + lineAt(actual) + ", expected " + lineAt(expected);
}

// An uncompressed 24-bit TGA of 8x4 pixels.
std::string SmallTga() {
  std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 4, 0, 24, 0};
  for (int i = 0; i < 8 * 4 * 3; ++i) tga += char(i * 7 + 3);
  return tga;
}

// An INI file touching every group of registers veldorin programs.
constexpr char kIni[] =
    "[OLD SYNC]\r\nHAS : 300\r\nHAE : 2\r\nVAS : 3\r\n"
    "[GENLOCK]\r\nRT : 0x1FF\r\nFD : 2\r\n"
    "[NEW SYNC]\r\nVT : 0x0A0D\r\nHT : 0x35F\r\nVS : 0x1F3\r\nHS : 0x7F\r\n"
    "[MIXER]\r\nBORD0 : 1\r\nCM0 : 1\r\nBC : 0x1F\r\n"
    "[VIDEO]\r\nPERM : 3\r\nTOP : 0x1234\r\n"
    "[RAMDAC]\r\nWRMODE : 0x01\r\nCMDREG : 0x4C\r\n"
    "[OUTPUTS]\r\nVGA6 : 2\r\nDAC5 : 1\r\n";

struct Case {
  const char* name;
  const char* board;  // plyxa-sim add ...
  const char* program;
  const char* arguments;
  const char* environment;
  bool pollsTheClock;
};

const Case kCases[] = {
    {"VeldorinOnPlyxaPlus", "plyxa-plus", "veldorin", "T24.INI N", "", false},
    {"VeldorinOnPlyxa", "plyxa", "veldorin", "T24.INI N", "", false},
    {"TgashowOnPlyxa", "plyxa", "tgashow", "P.TGA 3 2 0", "", false},
    // Found by the search after five other segments, two of them below the
    // window.
    {"TgashowOnPlyxa16AtE000", "plyxa --io 0x2A0 --memory 0xE000 --depth 16", "tgashow",
     "P.TGA 100 40 0", "", false},
    {"TgashowOnPlyxaPlus", "plyxa-plus", "tgashow", "P.TGA 3 2 0", "", false},
    {"DispsetupOnPlyxa", "plyxa", "dispsetup", "M2", "PLYXA=37 'DISPLAYCFG=DH720 DV578'", false},
    // No raster counter answers: it gives up after a second.
    {"DispsetupOnPlyxaPlus", "plyxa-plus", "dispsetup", "M2", "PLYXA=37 'DISPLAYCFG=DH720 DV578'",
     true},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class HardwarePathRun : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korv-hardware-path-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SkipWithoutPtrace(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A folder with a machine of one board and the programs' input files.
  fs::path Folder(const std::string& name, const std::string& board) {
    const fs::path folder = dir_ / name;
    fs::create_directory(folder);
    std::ofstream(folder / "P.TGA", std::ios::binary) << SmallTga();
    std::ofstream(folder / "T24.INI", std::ios::binary) << kIni;
    std::ofstream(folder / "dalvex.exe") << "#!/bin/sh\necho \"dalvex.exe got: $*\"\n";
    fs::permissions(folder / "dalvex.exe", fs::perms::owner_all);
    const Outcome added = RunIn(folder, "", Program("plyxa-sim") + " add " + board);
    EXPECT_EQ(added.status, 0) << added.output;
    return folder;
  }
  // The boards' registers as plyxa-sim dump shows them.
  std::string Registers(const fs::path& folder) {
    return RunIn(folder, "", Program("plyxa-sim") + " dump").output;
  }
  // Frame memory where the board has one to give (else what plyxa-sim said).
  std::string Frame(const fs::path& folder) {
    const Outcome frame = RunIn(folder, "", Program("plyxa-sim") + " frame frame.bin");
    return frame.status != 0 ? frame.output : ReadText(folder / "frame.bin");
  }

  fs::path dir_;
};

TEST_P(HardwarePathRun, SameAsSimulated) {
  const Case& c = GetParam();
  const fs::path sim = Folder("sim", c.board), hardware = Folder("hardware", c.board);
  const std::string environment = std::string(c.environment) + " PC_TRACE=trace.txt ";
  const std::string command = Program(c.program) + " " + c.arguments;
  const Outcome simulated = RunIn(sim, environment + "PC_PORTS=sim", command);
  const Outcome traced =
      RunIn(hardware, environment + "PC_PORTS=hardware", Tracer("") + " " + command);

  const std::string simTrace = ReadText(sim / "trace.txt");
  ASSERT_FALSE(simTrace.empty()) << simulated.output;
  EXPECT_EQ(traced.status, simulated.status) << traced.output;
  EXPECT_EQ(traced.output, simulated.output);
  auto seen = [&](const std::string& trace) {
    return c.pollsTheClock ? WithoutRepeats(trace) : trace;
  };
  // What the program asked of its port layer, with the values it got back.
  EXPECT_EQ(FirstDifference(seen(ReadText(hardware / "trace.txt")), seen(simTrace)), "");
  // What reached the bus from the port layer's instructions.
  EXPECT_EQ(FirstDifference(seen(ReadText(hardware / "bus.txt")), seen(AsPhysicalBytes(simTrace))),
            "");
  EXPECT_EQ(FirstDifference(Registers(hardware), Registers(sim)), "");
  const std::string simFrame = Frame(sim), hardwareFrame = Frame(hardware);
  const auto differing =
      std::mismatch(hardwareFrame.begin(), hardwareFrame.end(), simFrame.begin(), simFrame.end());
  EXPECT_TRUE(hardwareFrame == simFrame)
      << "frame memory differs from byte " << differing.first - hardwareFrame.begin() << " of "
      << simFrame.size();
}

INSTANTIATE_TEST_SUITE_P(Programs, HardwarePathRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace

namespace {

class HardwarePathTracer : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korv-hardware-path-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SkipWithoutPtrace(dir_);
    if (IsSkipped()) return;
    const Outcome added = RunIn(dir_, "", Program("plyxa-sim") + " add plyxa");
    ASSERT_EQ(added.status, 0) << added.output;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// Ports 0x80-0x84 and 0x300-0x302 are decoded by no board: reads give all
// ones, and the registers show how much of rax each width replaces.
TEST_F(HardwarePathTracer, CarriesOutEveryInOutForm) {
  const Outcome run = RunIn(dir_, "", Tracer("") + " " + Program("hardware-path-probe"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "inb-dx 0x11223344556677FF\n"
            "inw-dx 0x112233445566FFFF\n"
            "inl-dx 0x00000000FFFFFFFF\n"
            "inb-imm 0x11223344556677FF\n"
            "inw-imm 0x112233445566FFFF\n"
            "inl-imm 0x00000000FFFFFFFF\n"
            "out 0x1122334455667788\n");
  EXPECT_EQ(ReadText(dir_ / "bus.txt"),
            "in 0x0300 b 0xFF\n"
            "in 0x0300 w 0xFFFF\n"
            "in 0x0300 d 0xFFFFFFFF\n"
            "in 0x0080 b 0xFF\n"
            "in 0x0080 w 0xFFFF\n"
            "in 0x0080 d 0xFFFFFFFF\n"
            "out 0x0302 b 0x88\n"
            "out 0x0302 w 0x7788\n"
            "out 0x0302 d 0x55667788\n"
            "out 0x0084 b 0x88\n"
            "out 0x0084 w 0x7788\n"
            "out 0x0084 d 0x55667788\n");
}

// As on a PC: without the privilege the first in faults and ends the program.
TEST_F(HardwarePathTracer, RefusesPortsWithoutThePrivilege) {
  const Outcome run =
      RunIn(dir_, "", Tracer("") + " " + Program("hardware-path-probe") + " unprivileged");
  EXPECT_EQ(run.status, 128 + SIGSEGV) << run.output;
  EXPECT_EQ(ReadText(dir_ / "bus.txt"), "");
}

struct RefusalCase {
  const char* error;
  std::string cause;  // after "iopl: "
};

// A kernel or container that refuses iopl: the port layer's message and
// exit status 3, and nothing reaches the board.
TEST_F(HardwarePathTracer, RefusedIoplStopsTheProgramWithItsReason) {
  const std::string rootCause =
      geteuid() == 0 ? "root here lacks the I/O privilege (CAP_SYS_RAWIO, which a container may "
                       "withhold, or a kernel lockdown)"
                     : "run as root";
  const RefusalCase cases[] = {
      {"EPERM", std::string(std::strerror(EPERM)) + "; " + rootCause},
      {"ENOSYS", std::string(std::strerror(ENOSYS)) +
                     "; this kernel does not offer iopl (CONFIG_X86_IOPL_IOPERM)"},
  };
  std::ofstream(dir_ / "P.TGA", std::ios::binary) << SmallTga();
  const std::string before = RunIn(dir_, "", Program("plyxa-sim") + " dump").output;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.error);
    const Outcome run = RunIn(
        dir_, "PC_PORTS=hardware PC_TRACE=trace.txt",
        Tracer(std::string("--iopl-error ") + c.error) + " " + Program("tgashow") + " P.TGA 3 2 0");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.output, "PC_PORTS=hardware: cannot reach I/O ports (iopl: " + c.cause + ")\n");
    EXPECT_EQ(ReadText(dir_ / "bus.txt"), "");
    EXPECT_EQ(RunIn(dir_, "", Program("plyxa-sim") + " dump").output, before);
  }
}

}  // namespace
