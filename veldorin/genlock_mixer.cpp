/*
 * Turns the genlock and mixer records into register fields by handing the board one list of field
 * and value pairs per function. Most record values map to one field each; the exceptions are
 * kMixerCM, built from three values, and kMixerWR10, built from seven. The records must be filled
 * first, as no value is checked or defaulted here.
 */
#include "veldorin/genlock_mixer.h"

namespace korv::veldorin {

// The reference total is written unmasked, so a value above 127 also reaches bits that reading
// kGenlockRT does not return.
void SetGenlockRegisters(Registers& board, const GenlockParams& g) {
  board.Set({
      {kGenlockRT, g.refTotal},
      {kGenlockVPM, g.vertPerloadMode},
      {kGenlockFD, g.fldDetector},
  });
}

// CM2, CM1, CM0 of 1, 0, 1 make kMixerCM 5. For WR10, ADIF 1, VOS 5 and VXP 1 with the rest 0 give
// 128 + (5 & 3) * 8 + 2 = 138.
void SetMixerRegisters(Registers& board, const MixerParams& m) {
  board.Set({
      {kMixerBORD0, m.mixerBORD0},
      {kMixerBORD1, m.mixerBORD1},
      {kMixerBORD2, m.mixerBORD2},
      {kMixerBORD3, m.mixerBORD3},
      {kMixerMIXON, m.mixerMIXON},
      {kMixerCONT, m.mixerCONT},
      {kMixerRGB, m.mixerRGB},
      {kMixerLEV1, m.mixerLEV1},
      {kMixerHUE, m.mixerHUE},
      {kMixerSAT, m.mixerSAT},
      {kMixerLEV2, m.mixerLEV2},
      {kMixerSVHS, m.mixerSVHS},
      {kMixerDM, m.mixerDM},
      {kMixerD8S, m.mixerDBS},
      {kMixerCM,
       static_cast<int16_t>((m.mixerCM2 & 1) * 4 + (m.mixerCM1 & 1) * 2 + (m.mixerCM0 & 1))},
      {kMixerABYP, m.mixerABYP},
      {kMixerAAOD, m.mixerAAOD},
      {kMixerAAOL, m.mixerAAOL},
      {kMixerAAOA, m.mixerAAOA},
      {kMixerLUBYS, m.mixerLUBYS},
      {kMixerALPHA78, m.mixerALPHA78},
      {kMixerASH, m.mixerASH},
      {kMixerOVLS, m.mixerOVLS},
      {kMixerOVLINV, m.mixerOVLINV},
      {kMixerALPHAINV, m.mixerALPHAINV},
      {kMixerRECAPT, m.mixerRECAPT},
      {kMixerEXTALPHA, m.mixerEXTALPHA},
      {kMixerSHADBR, m.mixerSHADBR},
      {kMixerSHADON, m.mixerSHADON},
      {kMixerLSW, m.mixerLSW},
      {kMixerLS, m.mixerLS},
      {kMixerLIVE8, m.mixerLIVE8},
      {kMixerFGP, m.mixerFGP},
      {kMixerZEROBLUE, m.mixerZEROB},
      {kMixerZERORED, m.mixerZEROR},
      {kMixerCOVLZERO, m.mixerCOVLZERO},
      {kMixerRSHFT, m.mixerRSHFT},
      {kMixerNOTB, m.mixerNOTB},
      {kMixerREDSRC, m.mixerREDSRC},
      {kMixerLVINV, m.mixerLVINV},
      {kMixerOVZ, m.mixerOVZ},
      {kMixerOVF, m.mixerOVF},
      {kMixerBC, m.mixerBC},
      // Only VOS is cut to its width; a larger value of another term spills
      // into the bits above it.
      {kMixerWR10, static_cast<int16_t>(m.mixerADIF * 128 + m.mixerCAPTPIPE * 64 +
                                        m.mixerMIXLOCK * 32 + (m.mixerVOS & 3) * 8 +
                                        m.mixerOVLS2 * 4 + m.mixerVXP * 2 + m.mixer1024)},
      {kMixerCOMP0, m.mixerCOMP0},
      {kMixerCOMP1, m.mixerCOMP1},
      {kMixerCOMP2, m.mixerCOMP2},
  });
}

}  // namespace korv::veldorin
