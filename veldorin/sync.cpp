#include "veldorin/sync.h"

namespace korv::veldorin {

void SetOldSyncRegisters(Registers& board, const OldSyncParams& r) {
  board.Set(kOldSyncHAS, r.activeBorder.o.x);
  board.Set(kOldSyncHAE, r.activeBorder.o.y);
  board.Set(kOldSyncVAS, r.activeBorder.c.x);
  board.Set(kOldSyncVAE, r.activeBorder.c.y);
  board.Set(kOldSyncHPS, r.horiPreshift);
  board.Set(kOldSyncMR, r.modeReg);
  board.Set(kOldSyncOHP, r.horiPhase);
}

void SetNewSynRegisters(Registers& board, const NewSyncParams& r) {
  board.Set(kNewSyncVT, r.vertTotal);
  board.Set(kNewSyncHT, r.horiTotal);
  board.Set(kNewSyncVS, r.vertSyncWidth);
  board.Set(kNewSyncHS, r.horiSyncWidth);
  board.Set(kNewSyncHP, r.horiPhase);
  board.Set(kNewSyncVBE, r.vertBlankEnd);
  board.Set(kNewSyncHBS, r.horiBlankStart);
  board.Set(kNewSyncHBE, r.horiBlankEnd);
  board.Set(kNewSyncVAS, r.vertActiveStart);
  board.Set(kNewSyncVAE, r.vertActiveEnd);
  board.Set(kNewSyncHAS, r.horiActiveStart);
  board.Set(kNewSyncHAE, r.horiActiveEnd);
  board.Set(kNewSyncBGHS, r.burstGateStart);
  board.Set(kNewSyncBGHW, r.burstGateWidth);
  board.Set(kNewSyncSGC1, r.syncControl1);
  board.Set(kNewSyncSGC2, r.syncControl2);
}

}  // namespace korv::veldorin
