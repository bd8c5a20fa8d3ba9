// veldorin as a user runs it: the built program against a simulated board
// in a temporary machine, judged by what it prints, its exit status and the
// board it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "veldorin/tests/board_fixture.h"
#include "veldorin/tests/ini_fixture.h"

namespace korv::veldorin {
namespace {

using fixtures::JsonArray;
using fixtures::ReadText;

// Runs the built program through the shell in a temporary directory and compares its output, exit
// status, board dump and port trace with what is expected. A test first adds boards and writes an
// INI file, then calls Veldorin, which releases the ports in this process before the program
// starts, and last looks at the dump or trace left behind. The exit statuses met here are 0 for
// done, 1 for no usable INI file, 2 for no board, 3 for a bad machine file, 4 for the memory
// warning and 87 for a refused trace file.
const std::string kVersion = "Veldorin Version 3.0\n";
// Printed when PLYXA is not set, and before the INI file is opened, so it also precedes the usage
// error.
const std::string kDefaultLine = "Used default ioBase : 0x220  default memorySeg : 0xA000.\n";
const std::string kDone = "PLYXA+ Initialization : done\n";
const std::string kUsage = "ERROR : Incorrect syntax.\n        Type VELDORIN  Txx.INI\n";
const std::string kNotFound = "ERROR : PLYXA+ not found or inoperative hardware.\n";
const std::string kWarning = "WARNING : INI file not compatible with set memory configuration.\n";
const std::string kRerunT16 = "          Please rerun VELDORIN with the T16.INI file.\n";
const std::string kRerunT16OrT24 =
    "          Please rerun VELDORIN with the T16.INI or T24.INI file.\n";

struct RunResult {
  int status;
  std::string out;
};

class VeldorinRun : public fixtures::BoardTest {
 protected:
  // Binary mode keeps the CR LF line ends as Text made them. The stream is a temporary and closes
  // at the end of the statement, so the program finds a complete file.
  void WriteIni(const std::string& name, const fixtures::IniFile& ini) {
    std::ofstream(dir_ / name, std::ios::binary) << ini.Text();
  }

  // `environment` is put in front of the command ("PLYXA='2 8'").
  RunResult Veldorin(const std::string& arguments, const std::string& environment = "") {
    pc::ports::Close();  // the program must find the machine free
    // After the cd, relative names such as trace.txt lie in the test directory. The text in
    // `environment` stands right before the program, so it may also be a command such as timeout.
    // The shell parses `arguments`, hence the inner quotes around names with a backslash.
    std::string command = "cd '" + dir_.string() + "' && " + environment +
                          " '" KORV_BIN "/veldorin' " + arguments + " > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    // -1 means that the shell itself did not exit normally. Each run overwrites out.txt and
    // err.txt, so they must be read before the next one.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir_ / "out.txt")};
  }

  // A register without a value in the dump becomes -1, which matches no expected register value.
  int Register(const std::string& dump, int index) { return Indirect(dump, index).value_or(-1); }
};

TEST_F(VeldorinRun, CompleteIniProgramsEveryRegisterGroup) {
  AddBoard();
  WriteIni("T24.INI", fixtures::IniFile());
  RunResult run = Veldorin("T24.INI N");
  EXPECT_EQ(run.out, kVersion + kDefaultLine + kDone);
  EXPECT_EQ(run.status, 0);

  std::string dump = Dump();
  struct Expected {
    int index;
    int value;
    const char* what;
  };
  // Most values follow from the INI file, but MADR comes from the memory segment and register 0x98
  // from the EEPROM. For 0xA1, MCS16 gives 0x01, MADR 2 gives 0x04, MAP 2 gives 0x40 and 816 gives
  // 0x80, together 0xC5.
  const Expected expected[] = {
      {0x00, 300, "old sync HAS, unmasked"},
      {0x14, 2, "old sync MR: 6 AND 3"},
      {0x16, 7, "old sync OHP"},
      {0x20, 0x01FF, "genlock RT"},
      {0x21, 0x05, "genlock VPM 1, FD 2"},
      {0x40, 0x020D, "VT in 11 bits"},
      {0x41, 0x015F, "HT in 9 bits"},
      {0x42, 0x3F03, "VS and HS"},
      {0x4B, 0x1A7F, "BGHS and BGHW"},
      {0x4C, 0x0123, "SGC1 whole"},
      {0x4D, 0x00E5, "SGC2 whole"},
      {0xD0, 0x55, "WR10 packed"},
      {0xD1, 0x11, "COMP0"},
      {0xD3, 0x33, "COMP2"},
      {0xE8, 0x50, "CM 5"},
      {0xEA, 0x70, "RECAPT, EXTALPHA, SHADBR"},
      {0xEF, 0x0F, "BC cut to 4 bits"},
      {0xDE, 0x4D, "RAMDAC command register after the PLL load"},
      {0xD8, 0x01, "RAMDAC write mode"},
      {0xDA, 0xFF, "RAMDAC mask"},
      {0xDF, 0x08, "RAMDAC overlay read mode"},
      {0x90, 0x03, "PERM 3, INAE cleared at the end"},
      {0xC0, 0x00, "memoryConfig of PERM 3"},
      {0x92, 0x05, "BYCAP cut to 4 bits"},
      {0x98, 0x0F, "the board's memory code 15"},
      {0x84, 0x05, "SCAN2 1, INVODD 0, INVODDL 1"},
      {0x85, 0x52, "DALE 1, ORIG 0, MS16 1, CKM 2"},
      {0x80, 0x1234, "TOP"},
      {0x81, 0x0567, "BOT"},
      {0x82, 0x0089, "VSTRT"},
      {0xA0, 0x0DEF, "TAP"},
      {0xB0, 0x0ABC, "BITC"},
      {0xA1, 0xC5, "MCS16 1, MADR 2 from segment 0xA000, MAP 2, 816 1"},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(Register(dump, e.index), e.value) << e.what;
  }
  // Bits 6 and 7 are the clock and data lines of the two-wire bus and are masked out. The rest is
  // 1 + (2 << 2) + (3 << 4) = 0x39.
  EXPECT_EQ(Register(dump, 0x91) & 0x3F, 0x39) << "RWS 1, WWS 2, IWS 3";
  // Factory calibration from the EEPROM (0x20-0x2F); channels 5 to 7 of
  // DAC 0x4C end with the INI file's switches.
  EXPECT_EQ(JsonArray(dump, "72"),
            (std::vector<std::optional<int>>{0x1C, 0x1E, 0x21, 0x25, 0x80, 0x80, 0x40, 0x40}));
  // DAC5 1 and VGA6 2 put channels 5 and 6 at 63, and VGA7 0 puts channel 7 at 0.
  EXPECT_EQ(JsonArray(dump, "76"),
            (std::vector<std::optional<int>>{0x30, 0x30, 0x30, 0x20, 0x20, 63, 63, 0}));
  EXPECT_EQ(JsonArray(dump, "pll"), (std::vector<std::optional<int>>{0x0123, 0x0567}));
  EXPECT_NE(dump.find("\"scan\":\"underscan\""), std::string::npos);
  EXPECT_EQ(JsonArray(dump, "direct")[7], 0x12) << "OldVSTRT at +0x403";
}

// The sample set-up shipped for users holds the values of the complete test
// file, line for line, and programs the board alike.
TEST_F(VeldorinRun, TheSampleIniProgramsTheBoardAsTheCompleteTestFileDoes) {
  AddBoard();
  std::filesystem::copy_file(KORV_SOURCE_DIR "/examples/veldorin/T24.INI", dir_ / "SAMPLE.INI");
  RunResult run = Veldorin("SAMPLE.INI N");
  EXPECT_EQ(run.out, kVersion + kDefaultLine + kDone);
  EXPECT_EQ(run.status, 0);
  // The dump is kept before the second run, which programs the same board again.
  const std::string sampleDump = Dump();
  WriteIni("T24.INI", fixtures::IniFile());
  ASSERT_EQ(Veldorin("T24.INI N").status, 0);
  EXPECT_EQ(Dump(), sampleDump);
}

TEST_F(VeldorinRun, AdviceFollowsTheDoneLineUnlessN) {
  AddBoard();
  WriteIni("T24.INI", fixtures::IniFile());
  // Byte for byte: the variable's line ends with a blank (no suffix), then
  // an empty line.
  const std::string advice =
      "NOTE: Include the following two lines toward the end of\n"
      "      your AUTOEXEC.BAT file.\n"
      "\n"
      "      VELDORIN <path>T24.INI N\n"
      "      set PLYXA+=R 1024 C 2048 \n"
      "\n"
      "      The first line initializes your PLYXA+ to the\n"
      "      configuration of the chosen INI file.  Make sure that\n"
      "      VELDORIN.EXE is in the path accessible from your AUTOEXEC.BAT\n"
      "      The second line is the PLYXA+ memory configuration in bytes.\n";
  // Only N or n as the second argument suppresses the advice. Another word there does not, and a
  // third argument changes nothing.
  EXPECT_EQ(Veldorin("T24.INI").out, kVersion + kDefaultLine + kDone + advice);
  EXPECT_EQ(Veldorin("T24.INI word").out, kVersion + kDefaultLine + kDone + advice);
  EXPECT_EQ(Veldorin("T24.INI n").out, kVersion + kDefaultLine + kDone);
  EXPECT_EQ(Veldorin("T24.INI N extra").out, kVersion + kDefaultLine + kDone);
}

TEST_F(VeldorinRun, AdviceOnABoardOfNonStandardMemory) {
  AddBoard(0x1234);  // code -1, which PERM 1 does not warn about
  // The fixture's PERM 3 would end in the warning, as it needs a code of at least 13. PERM 1 looks
  // at the low three bits only, and those of -1 are 7.
  WriteIni("T8.INI", fixtures::IniFile().Set("PERM", "1"));
  RunResult run = Veldorin("T8.INI");
  EXPECT_EQ(run.out,
            kVersion + kDefaultLine + kDone + "ERROR : Non-standard memory configuration.\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(VeldorinRun, MemoryCheckByBoardCode) {
  struct Board {
    int code;
    uint16_t word;
  };
  const Board boards[] = {{0, 0x000A},  {1, 0x000F},  {2, 0x00AA},  {3, 0x00FF},
                          {6, 0x0AAA},  {7, 0x0FFF},  {10, 0x40AA}, {11, 0xC0FF},
                          {14, 0xAAAA}, {15, 0xFFFF}, {-1, 0x00AB}};
  for (const Board& board : boards) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    AddBoard(board.word);
    for (int perm = 1; perm <= 3; ++perm) {
      WriteIni("T.INI", fixtures::IniFile().Set("PERM", std::to_string(perm)));
      // The low three bits decide first, so code 10 counts as 2 and code -1 as 7.
      int low = board.code & 7;
      std::string expected;
      // Of the codes listed, only 0 fails PERM 1. PERM 2 needs low bits of at least 5, which 6, 7,
      // 14, 15 and -1 have.
      if (perm == 1 && low < 1) expected = kWarning + kRerunT16;
      if (perm == 2 && low < 5) expected = kWarning + kRerunT16;
      // PERM 3 also needs the whole code to be at least 13. Codes 6, 7 and -1 pass the test of the
      // low bits but not this one, so their message offers T24.INI as well.
      if (perm == 3) {
        expected = low < 5           ? kWarning + kRerunT16
                   : board.code < 13 ? kWarning + kRerunT16OrT24
                                     : "";
      }
      RunResult run = Veldorin("T.INI N");
      SCOPED_TRACE("code " + std::to_string(board.code) + ", PERM " + std::to_string(perm));
      EXPECT_EQ(run.out, kVersion + kDefaultLine + (expected.empty() ? kDone : expected));
      EXPECT_EQ(run.status, expected.empty() ? 0 : 4);
      std::string dump = Dump();
      // Code -1 is stored as 0x0F, so this register cannot tell it from code 15.
      EXPECT_EQ(Register(dump, 0x98), board.code & 0x0F);
      EXPECT_EQ(Register(dump, 0x90) & 0x08, 0) << "INAE cleared";
      EXPECT_EQ(Register(dump, 0x42), 0x3F03) << "programmed all the same";
    }
  }
}

TEST_F(VeldorinRun, WarningStillProgramsEveryRegister) {
  // Its low bits pass the first limit, but 7 is below 13, so PERM 3 brings the warning.
  AddBoard(0x0FFF);  // code 7
  WriteIni("T24.INI", fixtures::IniFile());
  RunResult run = Veldorin("T24.INI");
  EXPECT_EQ(run.out, kVersion + kDefaultLine + kWarning + kRerunT16OrT24);
  std::string dump = Dump();
  EXPECT_EQ(Register(dump, 0xDE), 0x4D);
  EXPECT_EQ(Register(dump, 0xA1), 0xC5);
  // DAC5 is the last line of the INI file, so 63 in channel 5 shows that its values were applied
  // to the end.
  EXPECT_EQ(JsonArray(dump, "76")[5], 63);
  EXPECT_NE(dump.find("\"scan\":\"underscan\""), std::string::npos);
}

TEST_F(VeldorinRun, BoardWithoutSignatureIsLeftAlone) {
  AddBoard(0xFFFF, /*signature=*/false);
  WriteIni("T24.INI", fixtures::IniFile());
  std::string before = Dump();
  RunResult run = Veldorin("T24.INI");
  EXPECT_EQ(run.out, kVersion + kDefaultLine + kNotFound);
  EXPECT_EQ(run.status, 2);
  std::string after = Dump();
  auto registersBefore = JsonArray(before, "indirect");
  auto registersAfter = JsonArray(after, "indirect");
  ASSERT_EQ(registersAfter.size(), 256u);
  for (int index = 0; index < 256; ++index) {
    // Reading the EEPROM needs INAE in 0x90 and the bus lines in 0x91, so these two may change
    // even when no signature is found.
    if (index == 0x90 || index == 0x91) continue;
    EXPECT_EQ(registersAfter[index], registersBefore[index]) << "register " << index;
  }
  EXPECT_EQ(Register(after, 0x90), 0x00) << "INAE set, then cleared";
  // A channel that was never written has no value in the dump, so the calibration was not loaded.
  EXPECT_EQ(JsonArray(after, "72")[0], std::nullopt);
  EXPECT_NE(after.find("\"scan\":null"), std::string::npos);
}

TEST_F(VeldorinRun, NoReadableIniTouchesNoPort) {
  AddBoard();
  std::filesystem::create_directories(dir_ / "FOLDER.INI");
  // In turn: no argument, a missing file, a directory, and a file in a directory that does not
  // exist.
  for (const char* arguments : {"", "MISSING.INI", "FOLDER.INI", "'NODIR\\T24.INI' N"}) {
    std::filesystem::remove(dir_ / "trace.txt");
    RunResult run = Veldorin(arguments, "PC_TRACE=trace.txt");
    EXPECT_EQ(run.out, kVersion + kDefaultLine + kUsage) << arguments;
    EXPECT_EQ(run.status, 1) << arguments;
    // An empty trace shows that the INI file is checked before the first port access. The old
    // trace is removed above so that each run is judged by its own.
    EXPECT_EQ(ReadText(dir_ / "trace.txt"), "") << arguments;
  }
}

TEST_F(VeldorinRun, IniNameIsUsedAsGiven) {
  AddBoard();
  std::filesystem::create_directories(dir_ / "SETUPS");
  WriteIni("SETUPS/24.INI", fixtures::IniFile());
  // The file lies in a subdirectory of the host, so the program has to take the backslash as a
  // directory separator.
  EXPECT_EQ(Veldorin("'SETUPS\\24.INI' N").out, kVersion + kDefaultLine + kDone);
}

TEST_F(VeldorinRun, PlyxaJumpersPlaceThePorts) {
  struct Case {
    const char* environment;
    const char* addressLine;
    uint16_t ioBase;
    int madr;  // from the memory segment; -1: no board answers at ioBase
  };
  // An unset PLYXA and an empty one differ: the first gives the defaults, the second 0x200 and
  // 0x8000. MADR counts steps of 0x1000 from segment 0x8000 and wraps in four bits, so 0xC000
  // gives 4, 0xF000 gives 7 and 0x0 gives 8.
  const Case cases[] = {
      {"env -u PLYXA", "Used default ioBase : 0x220  default memorySeg : 0xA000.\n", 0x220, 2},
      {"PLYXA='2 8'", "ioBase : 0x210  memorySeg : 0xC000\n", 0x210, 4},
      {"PLYXA=234", "ioBase : 0x200  memorySeg : 0xF000\n", 0x200, 7},
      {"PLYXA=22", "ioBase : 0x200  memorySeg : 0x0\n", 0x200, 8},
      {"PLYXA=", "ioBase : 0x200  memorySeg : 0x8000\n", 0x200, 0},
      {"PLYXA='0 1 9'", "ioBase : 0x200  memorySeg : 0x8000\n", 0x200, 0},
      {"PLYXA=5", "ioBase : 0x280  memorySeg : 0x8000\n", 0x280, -1},
  };
  // All three boards are in the machine at once, so a run has to pick the right one. Nothing sits
  // at 0x280, which makes the last case end in "not found".
  for (uint16_t io : {0x220, 0x210, 0x200}) AddBoard(0xFFFF, true, io);
  WriteIni("T24.INI", fixtures::IniFile());
  const std::regex access(R"((in|out) 0x([0-9A-F]{4}) )");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    std::filesystem::remove(dir_ / "trace.txt");
    RunResult run = Veldorin("T24.INI N", std::string(c.environment) + " PC_TRACE=trace.txt");
    EXPECT_EQ(run.out, kVersion + c.addressLine + (c.madr < 0 ? kNotFound : kDone));
    // Every access lies in one of the four groups of four ports at ioBase.
    std::string trace = ReadText(dir_ / "trace.txt");
    int accesses = 0;
    for (std::sregex_iterator it(trace.begin(), trace.end(), access), end; it != end; ++it) {
      int offset = std::stoi((*it)[2], nullptr, 16) - c.ioBase;
      // The mask leaves bits 0, 1, 10 and 11 free. Port 0x0E22 at base 0x220 has offset 0xC02 and
      // passes; a port of the neighbouring board, 0x10 away, fails.
      ASSERT_TRUE(offset >= 0 && (offset & 0xF3FC) == 0) << (*it)[0];
      ++accesses;
    }
    // Without this check a trace with no matching line would pass the loop above unnoticed.
    EXPECT_GT(accesses, 3000);  // the EEPROM read alone takes more
    if (c.madr >= 0) {
      EXPECT_EQ((Register(Dump(c.ioBase), 0xA1) >> 1) & 0x0F, c.madr);
    }
  }
}

}  // namespace
// 64-bit FNV-1a of a text: a digest that changes with any byte of it.
uint64_t Digest(const std::string& text) {
  uint64_t hash = 0xCBF29CE484222325u;
  // The bytes are taken as unsigned, since a negative char would be sign-extended and flip the
  // upper bits of the hash. The product wraps at 64 bits, as the algorithm intends.
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3u;
  return hash;
}

// The port accesses of a run, in order and with their values, are those the
// board was brought up with when this test was written: every in and out,
// pinned by their count and digest.
TEST_F(VeldorinRun, RunsMakeTheSamePortAccesses) {
  struct Case {
    const char* what;
    uint16_t memoryConfig;
    bool signature;
    const char* arguments;
    long lines;
    uint64_t digest;
  };
  // The warning run makes as many accesses as the complete one, but its memory word differs and so
  // does the digest. The count tells added or dropped accesses from changed values or order. After
  // an intended change of the accesses both numbers must be taken anew.
  const Case cases[] = {
      {"complete run", 0xFFFF, true, "T24.INI N", 42750, 0x5B9DB9E8AD594DBBu},
      {"memory warning", 0x0FFF, true, "T24.INI", 42750, 0x926C7893E7765814u},
      {"no signature", 0xFFFF, false, "T24.INI", 28040, 0xEA818E3CC2A63E74u},
  };
  WriteIni("T24.INI", fixtures::IniFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A board left from the case before would keep its register contents, and the values read from
    // it would alter the digest.
    std::filesystem::remove(machine_);
    std::filesystem::remove(dir_ / "trace.txt");
    AddBoard(c.memoryConfig, c.signature);
    Veldorin(c.arguments, "PC_TRACE=trace.txt");
    std::string trace = ReadText(dir_ / "trace.txt");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), c.lines);
    EXPECT_EQ(Digest(trace), c.digest);
  }
}

TEST_F(VeldorinRun, HelpAndMachineFilesThatAreNoFiles) {
  RunResult help = Veldorin("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: veldorin INI-FILE [N]\n")) << help.out;
  WriteIni("T24.INI", fixtures::IniFile());
  std::string ini = ReadText(dir_ / "T24.INI");
  // /dev/zero never ends, so timeout stops a program that tries to read it whole. That would give
  // status 124 instead of the 3 expected here.
  RunResult zero = Veldorin("T24.INI N", "timeout 20 env PC_MACHINE=/dev/zero");
  EXPECT_EQ(zero.status, 3);
  EXPECT_NE(ReadText(dir_ / "err.txt").find("/dev/zero: not a regular file"), std::string::npos);
  AddBoard();
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
  // program must therefore turn it down as no regular file before it waits on it.
  ASSERT_EQ(mkfifo((dir_ / "FIFO.INI").c_str(), 0644), 0);
  for (const char* endless : {"/dev/zero", "FIFO.INI"}) {
    RunResult run = Veldorin(std::string(endless) + " N", "timeout 20");
    EXPECT_EQ(run.status, 1) << endless;
    EXPECT_EQ(run.out, kVersion + kDefaultLine + kUsage) << endless;
  }
  // The trace file named here is the INI file itself. The run has to stop with status 87 and leave
  // the file as it was, which the comparison with the text saved earlier checks.
  RunResult trace = Veldorin("T24.INI N", "PC_TRACE=T24.INI");
  EXPECT_EQ(trace.status, 87);
  EXPECT_EQ(ReadText(dir_ / "T24.INI"), ini);
}

}  // namespace korv::veldorin
