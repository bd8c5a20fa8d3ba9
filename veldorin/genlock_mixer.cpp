#include "veldorin/genlock_mixer.h"

namespace korv::veldorin {

void SetGenlockRegisters(Registers& board, const GenlockParams& g) {
  board.Set(kGenlockRT, g.refTotal);
  board.Set(kGenlockVPM, g.vertPerloadMode);
  board.Set(kGenlockFD, g.fldDetector);
}

void SetMixerRegisters(Registers& board, const MixerParams& m) {
  board.Set(kMixerBORD0, m.mixerBORD0);
  board.Set(kMixerBORD1, m.mixerBORD1);
  board.Set(kMixerBORD2, m.mixerBORD2);
  board.Set(kMixerBORD3, m.mixerBORD3);
  board.Set(kMixerMIXON, m.mixerMIXON);
  board.Set(kMixerCONT, m.mixerCONT);
  board.Set(kMixerRGB, m.mixerRGB);
  board.Set(kMixerLEV1, m.mixerLEV1);
  board.Set(kMixerHUE, m.mixerHUE);
  board.Set(kMixerSAT, m.mixerSAT);
  board.Set(kMixerLEV2, m.mixerLEV2);
  board.Set(kMixerSVHS, m.mixerSVHS);
  board.Set(kMixerDM, m.mixerDM);
  board.Set(kMixerD8S, m.mixerDBS);
  board.Set(kMixerCM,
            static_cast<int16_t>((m.mixerCM2 & 1) * 4 + (m.mixerCM1 & 1) * 2 + (m.mixerCM0 & 1)));
  board.Set(kMixerABYP, m.mixerABYP);
  board.Set(kMixerAAOD, m.mixerAAOD);
  board.Set(kMixerAAOL, m.mixerAAOL);
  board.Set(kMixerAAOA, m.mixerAAOA);
  board.Set(kMixerLUBYS, m.mixerLUBYS);
  board.Set(kMixerALPHA78, m.mixerALPHA78);
  board.Set(kMixerASH, m.mixerASH);
  board.Set(kMixerOVLS, m.mixerOVLS);
  board.Set(kMixerOVLINV, m.mixerOVLINV);
  board.Set(kMixerALPHAINV, m.mixerALPHAINV);
  board.Set(kMixerRECAPT, m.mixerRECAPT);
  board.Set(kMixerEXTALPHA, m.mixerEXTALPHA);
  board.Set(kMixerSHADBR, m.mixerSHADBR);
  board.Set(kMixerSHADON, m.mixerSHADON);
  board.Set(kMixerLSW, m.mixerLSW);
  board.Set(kMixerLS, m.mixerLS);
  board.Set(kMixerLIVE8, m.mixerLIVE8);
  board.Set(kMixerFGP, m.mixerFGP);
  board.Set(kMixerZEROBLUE, m.mixerZEROB);
  board.Set(kMixerZERORED, m.mixerZEROR);
  board.Set(kMixerCOVLZERO, m.mixerCOVLZERO);
  board.Set(kMixerRSHFT, m.mixerRSHFT);
  board.Set(kMixerNOTB, m.mixerNOTB);
  board.Set(kMixerREDSRC, m.mixerREDSRC);
  board.Set(kMixerLVINV, m.mixerLVINV);
  board.Set(kMixerOVZ, m.mixerOVZ);
  board.Set(kMixerOVF, m.mixerOVF);
  board.Set(kMixerBC, m.mixerBC);
  // Only VOS is cut to its width; a larger value of another term spills
  // into the bits above it.
  board.Set(kMixerWR10, static_cast<int16_t>(m.mixerADIF * 128 + m.mixerCAPTPIPE * 64 +
                                             m.mixerMIXLOCK * 32 + (m.mixerVOS & 3) * 8 +
                                             m.mixerOVLS2 * 4 + m.mixerVXP * 2 + m.mixer1024));
  board.Set(kMixerCOMP0, m.mixerCOMP0);
  board.Set(kMixerCOMP1, m.mixerCOMP1);
  board.Set(kMixerCOMP2, m.mixerCOMP2);
}

}  // namespace korv::veldorin
