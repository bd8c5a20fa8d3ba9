/*
 * Copies the sync records into the registers of the two generators, one field row per value.
 */
#include "veldorin/sync.h"

namespace korv::veldorin {

// The rectangle is not used as two x/y points here: o holds the horizontal start and end, c the
// vertical ones.
void SetOldSyncRegisters(Registers& board, const OldSyncParams& r) {
  board.Set({
      {kOldSyncHAS, r.activeBorder.o.x},
      {kOldSyncHAE, r.activeBorder.o.y},
      {kOldSyncVAS, r.activeBorder.c.x},
      {kOldSyncVAE, r.activeBorder.c.y},
      {kOldSyncHPS, r.horiPreshift},
      {kOldSyncMR, r.modeReg},
      {kOldSyncOHP, r.horiPhase},
  });
}

// VS and HS share one word, as do BGHS and BGHW; each write keeps the other's byte, so neither
// undoes its partner.
void SetNewSynRegisters(Registers& board, const NewSyncParams& r) {
  board.Set({
      {kNewSyncVT, r.vertTotal},
      {kNewSyncHT, r.horiTotal},
      {kNewSyncVS, r.vertSyncWidth},
      {kNewSyncHS, r.horiSyncWidth},
      {kNewSyncHP, r.horiPhase},
      {kNewSyncVBE, r.vertBlankEnd},
      {kNewSyncHBS, r.horiBlankStart},
      {kNewSyncHBE, r.horiBlankEnd},
      {kNewSyncVAS, r.vertActiveStart},
      {kNewSyncVAE, r.vertActiveEnd},
      {kNewSyncHAS, r.horiActiveStart},
      {kNewSyncHAE, r.horiActiveEnd},
      {kNewSyncBGHS, r.burstGateStart},
      {kNewSyncBGHW, r.burstGateWidth},
      {kNewSyncSGC1, r.syncControl1},
      {kNewSyncSGC2, r.syncControl2},
  });
}

}  // namespace korv::veldorin
