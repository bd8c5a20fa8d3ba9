/*
 * Programs a PLYXA+ board in one pass, from values read out of an INI file and checks made on the
 * board itself. VeldorinMain settles the I/O base and memory segment, then hands a single Records
 * object to LoadInitParam, which fills it from the file and passes it, whole or in parts, to the
 * register-setting steps. Failures travel as korv::Status values whose text is printed and whose
 * code becomes the exit code, except that a memory mismatch is only a warning until the end. The
 * board's base must be in the records before LoadInitParam runs, because the Registers object is
 * built from it.
 */
#include "veldorin/veldorin.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/plyxa_jumpers.h"
#include "pc/dos/dos.h"
#include "pc/ports/bus.h"
#include "veldorin/dacs.h"
#include "veldorin/eeprom.h"
#include "veldorin/genlock_mixer.h"
#include "veldorin/ini_reader.h"
#include "veldorin/records.h"
#include "veldorin/registers.h"
#include "veldorin/sync.h"

namespace korv::veldorin {
namespace {

constexpr uint16_t kDefaultIoBase = 0x220;
constexpr uint16_t kDefaultMemLoc = 0xA000;

void Print(const char* text) {
  pc::dos::ConsoleWrite(text);
}
void PrintMessage(MessageSlot slot) {
  Print(kMessages[slot]);
}

constexpr char kHelp[] =
    "usage: veldorin INI-FILE [N]\n"
    "Initialises a PLYXA+ board from the register values of INI-FILE; N leaves out\n"
    "the lines to add to AUTOEXEC.BAT. PLYXA gives the board's I/O base and memory segment.\n"
    "Exit status: 0 done, 1 the INI file cannot be read, 2 board not found,\n"
    "4 the INI file does not suit the board's memory.\n";

// Reads the INI file into the records. A file that cannot be opened or read
// is the incorrect-syntax error.
korv::Status ReadIniFile(const char* initFile, Records& run) {
  // Open and read failures share this one error, so the caller cannot tell them apart.
  const korv::Error incorrectSyntax{kMessages[kIncorrectSyntax], kExitIncorrectSyntax};
  pc::dos::Handle cfg = -1;
  if (pc::dos::Open(initFile, pc::dos::Access::kRead, cfg) != pc::dos::kOk) return incorrectSyntax;
  korv::Status read = ReadFile(cfg, run);
  pc::dos::Close(cfg);
  if (!read) return incorrectSyntax;
  // Runs only after a complete read, so values from a failed read are never distributed.
  DistributeIniValues(run);
  return {};
}

}  // namespace

// Most tests use only the low three bits of the code: code 10 gives 2, so vidPERM 2 fails with
// status 2, while code 14 gives 6 and passes. A vidPERM outside 1 to 3 always passes.
korv::Status CheckMemoryConfiguration(int16_t vidPERM, int16_t memoryCode) {
  int16_t lowBits = memoryCode & 7;  // code -1 has low bits 7
  MessageSlot rerun = kRerunWithT16;
  int16_t status = 0;
  if (vidPERM == 1 && lowBits < 1) {
    status = 1;
  } else if (vidPERM == 2 && lowBits < 5) {
    rerun = kRerunWithT16Too;
    status = 2;
  } else if (vidPERM == 3 && lowBits < 5) {
    status = 2;
  } else if (vidPERM == 3 && memoryCode < 13) {
    // Reached only with low bits of 5 or more, so codes 5, 6 and 7 fail here, as does -1, while
    // 13, 14 and 15 pass.
    rerun = kRerunWithT16OrT24;
    status = 3;
  }
  if (status == 0) return {};
  return korv::Error{std::string(kMessages[kIniNotCompatible]) + kMessages[rerun], status};
}

void SetEnvironmentVar(const char* initFile, int16_t memoryCode) {
  struct Memory {
    int16_t code;
    int rows;
    int columns;
    const char* suffix;
  };
  // Rows and columns alone do not identify a code: 2 and 10 are both 512 by 1024, and only the
  // suffix tells them apart.
  static constexpr Memory kMemories[] = {
      {0, 512, 512, ""},   {1, 1024, 512, ""},   {2, 512, 1024, ""},   {3, 1024, 1024, ""},
      {6, 512, 1536, ""},  {7, 1024, 1536, ""},  {10, 512, 1024, "O"}, {11, 1024, 1024, "O"},
      {14, 512, 2048, ""}, {15, 1024, 2048, ""},
  };
  const Memory* memory = nullptr;
  for (const Memory& m : kMemories) {
    if (m.code == memoryCode) memory = &m;
  }
  // A code missing from the table, such as 4, gets a message instead of the advice; the exit code
  // is unaffected.
  if (memory == nullptr) {
    PrintMessage(kNonStandardMemory);
    return;
  }
  char variable[64];
  snprintf(variable, sizeof variable, "set PLYXA+=R %d C %d %s\n", memory->rows, memory->columns,
           memory->suffix);
  Print("NOTE: Include the following two lines toward the end of\n");
  Print("      your AUTOEXEC.BAT file.\n\n");
  Print(("      VELDORIN <path>" + std::string(initFile) + " N\n").c_str());
  // The line ends twice, its own end and the indent's: an empty line follows it.
  Print(("      " + std::string(variable) + "\n").c_str());
  Print("      The first line initializes your PLYXA+ to the\n");
  Print("      configuration of the chosen INI file.  Make sure that\n");
  Print("      VELDORIN.EXE is in the path accessible from your AUTOEXEC.BAT\n");
  Print("      The second line is the PLYXA+ memory configuration in bytes.\n");
}

int LoadInitParam(Records& run, const char* initFile) {
  // Returns before the Registers object exists, so a bad file leaves the board alone.
  if (korv::Status read = ReadIniFile(initFile, run); !read) {
    Print(read.GetError().text.c_str());
    return read.GetError().code;
  }
  Registers board(run.board.ioBase);
  board.SetOldINAE();
  int exitCode = kExitDone;
  if (korv::Status found = GetInitParamFromEEPROM(board, run); !found) {
    Print(found.GetError().text.c_str());
    exitCode = found.GetError().code;
  } else {
    board.InitDirectRegisters();
    SetOldSyncRegisters(board, run.oldSync);
    SetGenlockRegisters(board, run.genlock);
    SetNewSynRegisters(board, run.newSync);
    SetMixerRegisters(board, run.mixer);
    SetNewVidRegisters(board, run);
    // A warning is shown at once and does not stop the sequence.
    korv::Status memory = CheckMemoryConfiguration(run.video.vidPERM, run.memoryCode);
    if (!memory) Print(memory.GetError().text.c_str());
    SetAnalogDAC(board, run.eeprom);
    SetBrookTreeRegister(board, run.ramdac);
    SetVGAOrPlyxaMode(board, run);
    SetDac5Data(board, run);
    board.SetUnderScanMode();
    // The earlier check result decides the ending: a mismatch exits with 4, whatever its own
    // status of 1 to 3, and suppresses both the done line and the advice.
    if (memory) {
      Print("PLYXA+ Initialization : done\n");
      if (run.printAdvice) SetEnvironmentVar(initFile, run.memoryCode);
    } else {
      exitCode = kExitMemoryMismatch;
    }
  }
  // Reached whether or not the board was found, so both paths after SetOldINAE end with this
  // write.
  board.Set(kINAE, 0);
  return exitCode;
}

int VeldorinMain(int argc, const char* const argv[]) {
  // This run's wiring: the port bus models the PLYXA Plus board and, once
  // first used, closes at the program's end (the boards written back, the
  // PC_TRACE trace complete). No screen, event pump, runner display or
  // console colours.
  pc::ports::UseFamily(pc::ports::Family::kPlyxaPlus);
  pc::ports::WireBusClose();

  // Matches only as the sole argument; with a second argument, "--help" is taken as the INI file's
  // name.
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    Print(kHelp);
    return pc::dos::ConsoleDelivered("veldorin") ? kExitDone : pc::dos::kLostOutputStatus;
  }
  if (argc > 1) pc::dos::ProgramInputs({argv[1]});
  Records run{};  // the records of this run, all zero
  char line[96];
  Print("Veldorin Version 3.0\n");
  BoardConfig& board = run.board;
  // Any result other than 1 replaces both values, so a default is never paired with a value from
  // the variable.
  if (PlyxaJumpers(board.ioBase, board.memLoc) == 1) {
    snprintf(line, sizeof line, "ioBase : 0x%X  memorySeg : 0x%X\n", board.ioBase, board.memLoc);
  } else {
    board.ioBase = kDefaultIoBase;
    board.memLoc = kDefaultMemLoc;
    snprintf(line, sizeof line, "Used default ioBase : 0x%X  default memorySeg : 0x%X.\n",
             board.ioBase, board.memLoc);
  }
  Print(line);
  run.printAdvice = !(argc > 2 && strcasecmp(argv[2], "n") == 0);
  return LoadInitParam(run, argc > 1 ? argv[1] : "");
}

}  // namespace korv::veldorin
