#include "veldorin/veldorin.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/plyxa_jumpers.h"
#include "pc/dos/dos.h"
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
  Print(errorMessage[slot]);
}

constexpr char kHelp[] =
    "usage: veldorin INI-FILE [N]\n"
    "Initialises a PLYXA+ board from the register values of INI-FILE; N leaves out\n"
    "the lines to add to AUTOEXEC.BAT. PLYXA gives the board's I/O base and memory segment.\n"
    "Exit status: 0 done, 1 the INI file cannot be read, 2 board not found,\n"
    "4 the INI file does not suit the board's memory.\n";

// Reads the INI file into the records; false when it cannot be opened or read.
bool ReadIniFile(const char* initFile) {
  pc::dos::Handle cfg = -1;
  if (pc::dos::Open(initFile, pc::dos::Access::kRead, cfg) != pc::dos::kOk) return false;
  int status = ReadFile(cfg);
  pc::dos::Close(cfg);
  if (status != 0) return false;
  DistributeIniValues();
  return true;
}

}  // namespace

int16_t CheckMemoryConfiguration(int16_t vidPERM) {
  int16_t lowBits = indirRegPE & 7;  // code -1 has low bits 7
  MessageSlot rerun = kRerunWithT16;
  int16_t status = 0;
  if (vidPERM == 1 && lowBits < 1) {
    status = 1;
  } else if (vidPERM == 2 && lowBits < 5) {
    rerun = kRerunWithT16Too;
    status = 2;
  } else if (vidPERM == 3 && lowBits < 5) {
    status = 2;
  } else if (vidPERM == 3 && indirRegPE < 13) {
    rerun = kRerunWithT16OrT24;
    status = 3;
  }
  if (status != 0) {
    PrintMessage(kIniNotCompatible);
    PrintMessage(rerun);
  }
  return status;
}

void SetEnvironmentVar(const char* initFile) {
  struct Memory {
    int16_t code;
    int rows;
    int columns;
    const char* suffix;
  };
  static constexpr Memory kMemories[] = {
      {0, 512, 512, ""},   {1, 1024, 512, ""},   {2, 512, 1024, ""},   {3, 1024, 1024, ""},
      {6, 512, 1536, ""},  {7, 1024, 1536, ""},  {10, 512, 1024, "O"}, {11, 1024, 1024, "O"},
      {14, 512, 2048, ""}, {15, 1024, 2048, ""},
  };
  const Memory* memory = nullptr;
  for (const Memory& m : kMemories) {
    if (m.code == indirRegPE) memory = &m;
  }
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
  Print(("      " + std::string(variable)).c_str());
  Print("      The first line initializes your PLYXA+ to the\n");
  Print("      configuration of the chosen INI file.  Make sure that\n");
  Print("      VELDORIN.EXE is in the path accessible from your AUTOEXEC.BAT\n");
  Print("      The second line is the PLYXA+ memory configuration in bytes.\n");
}

int LoadInitParam(const char* initFile) {
  if (!ReadIniFile(initFile)) {
    PrintMessage(kIncorrectSyntax);
    return kExitIncorrectSyntax;
  }
  SetOldINAE();
  int exitCode = kExitDone;
  if (GetInitParamFromEEPROM() != 0) {
    PrintMessage(kBoardNotFound);
    exitCode = kExitBoardNotFound;
  } else {
    InitDirectRegisters();
    SetOldSyncRegisters();
    SetGenlockRegisters();
    SetNewSynRegisters();
    SetMixerRegisters();
    int16_t memoryStatus = SetNewVidRegisters();  // a warning does not stop the sequence
    SetAnalogDAC();
    SetBrookTreeRegister();
    SetVGAOrPlyxaMode();
    SetDac5Data();
    SetUnderScanMode();
    if (memoryStatus == 0) {
      Print("PLYXA+ Initialization : done\n");
      if (modAutoexecFlag != 0) SetEnvironmentVar(initFile);
    } else {
      exitCode = kExitMemoryMismatch;
    }
  }
  SetINAE(0);
  return exitCode;
}

int VeldorinMain(int argc, const char* const argv[]) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    Print(kHelp);
    return pc::dos::ConsoleDelivered("veldorin") ? kExitDone : pc::dos::kLostOutputStatus;
  }
  if (argc > 1) pc::dos::ProgramInputs({argv[1]});
  ResetRecords();
  char line[96];
  Print("Veldorin Version 3.0\n");
  BoardConfig& board = plyxaPlusInfo;
  if (PlyxaJumpers(board.ioBase, board.memLoc) == 1) {
    snprintf(line, sizeof line, "ioBase : 0x%X  memorySeg : 0x%X\n", board.ioBase, board.memLoc);
  } else {
    board.ioBase = kDefaultIoBase;
    board.memLoc = kDefaultMemLoc;
    snprintf(line, sizeof line, "Used default ioBase : 0x%X  default memorySeg : 0x%X.\n",
             board.ioBase, board.memLoc);
  }
  Print(line);
  modAutoexecFlag = 1;
  if (argc > 2 && strcasecmp(argv[2], "n") == 0) modAutoexecFlag = 0;
  return LoadInitParam(argc > 1 ? argv[1] : "");
}

}  // namespace korv::veldorin
