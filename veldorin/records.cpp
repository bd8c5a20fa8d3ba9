#include "veldorin/records.h"

#include <cstring>

namespace korv::veldorin {

BoardConfig plyxaPlusInfo;
OldSyncParams initOldSyncReg;
GenlockParams initGenlockReg;
NewSyncParams initNewSyncReg;
MixerParams initMixerReg;
VidParams initVidinfo;
BrookTreeParams initBrookTree;
int16_t plyxaVGAMode[8];
int16_t Dac5data[8];
EepromParams initEEPROM;

int16_t memoryConfig;
int16_t indirRegPE;
int16_t dataBuffer[kDataBufferSlots];
int16_t bufferPos;
int16_t modAutoexecFlag;

const std::array<const char*, 8> errorMessage = {
    "ERROR : Incorrect syntax.\n        Type VELDORIN  Txx.INI\n",
    "ERROR : PLYXA+ not found or inoperative hardware.\n",
    "ERROR : Non-standard memory configuration.\n",
    "WARNING : INI file not compatible with set memory configuration.\n",
    "          Please rerun VELDORIN with the T16.INI file.\n",
    "          Please rerun VELDORIN with the T16.INI file.\n",
    "          Please rerun VELDORIN with the T16.INI or T24.INI file.\n",
    "",
};

void ResetRecords() {
  plyxaPlusInfo = {};
  initOldSyncReg = {};
  initGenlockReg = {};
  initNewSyncReg = {};
  initMixerReg = {};
  initVidinfo = {};
  initBrookTree = {};
  std::memset(plyxaVGAMode, 0, sizeof plyxaVGAMode);
  std::memset(Dac5data, 0, sizeof Dac5data);
  initEEPROM = {};
  memoryConfig = 0;
  indirRegPE = 0;
  std::memset(dataBuffer, 0, sizeof dataBuffer);
  bufferPos = 0;
  modAutoexecFlag = 0;
}

}  // namespace korv::veldorin
