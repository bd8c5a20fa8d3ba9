// Genlock (locking the board's timing to incoming video) and the mixer
// (how live video, stored image, overlay and alpha combine, and how the
// analog input is adjusted). Field setters change only their own bits and
// cut the value to the field's width unless said otherwise.
#pragma once

#include <cstdint>

namespace korv::veldorin {

// ---- Genlock (0x20 to 0x23) -----------------------------------------------
void SetGenlockRT(int16_t value);  // whole word, unmasked; the getter reads bits 0-6
int16_t GetGenlockRT();
void SetGenlockVPM(int16_t value);
int16_t GetGenlockVPM();
void SetGenlockFD(int16_t value);
int16_t GetGenlockFD();
int16_t GetGenlockFC();
void SetGenlockRC(int16_t value);  // whole word, unmasked; the getter reads bits 0-6
int16_t GetGenlockRC();
void SetGenlockEQRT(int16_t value);
int16_t GetGenlockEQRT();
void SetGenlockEQ14(int16_t value);
int16_t GetGenlockEQ14();
void SetGenlockEQ34(int16_t value);
int16_t GetGenlockEQ34();
void SetGenlockEVP(int16_t value);
int16_t GetGenlockEVP();
void SetGenlockEFI(int16_t value);
int16_t GetGenlockEFI();
void SetGenlockOFI(int16_t value);
int16_t GetGenlockOFI();
void SetGenlockFI(int16_t value);
int16_t GetGenlockFI();
void SetGenlockXFI(int16_t value);
int16_t GetGenlockXFI();
void SetGenlockVPR(int16_t value);
int16_t GetGenlockVPR();
void SetGenlockEQ7(int16_t value);
int16_t GetGenlockEQ7();

// ---- Mixer (0xD0 to 0xEF) -------------------------------------------------
// WR10's bits are packed by SetMixerRegisters; its setter writes the low byte.
void SetMixerWR10(int16_t value);
int16_t GetMixerWR10();
void SetMixerCOMP0(int16_t value);
int16_t GetMixerCOMP0();
void SetMixerCOMP1(int16_t value);
int16_t GetMixerCOMP1();
void SetMixerCOMP2(int16_t value);
int16_t GetMixerCOMP2();
void SetMixerBORD0(int16_t value);
int16_t GetMixerBORD0();
void SetMixerBORD1(int16_t value);
int16_t GetMixerBORD1();
void SetMixerBORD2(int16_t value);
int16_t GetMixerBORD2();
void SetMixerBORD3(int16_t value);
int16_t GetMixerBORD3();
void SetMixerMIXON(int16_t value);
int16_t GetMixerMIXON();
void SetMixerCONT(int16_t value);
int16_t GetMixerCONT();
void SetMixerRGB(int16_t value);
int16_t GetMixerRGB();
void SetMixerLEV1(int16_t value);
int16_t GetMixerLEV1();
void SetMixerHUE(int16_t value);
int16_t GetMixerHUE();
void SetMixerSAT(int16_t value);
int16_t GetMixerSAT();
void SetMixerLEV2(int16_t value);
int16_t GetMixerLEV2();
void SetMixerSVHS(int16_t value);
int16_t GetMixerSVHS();
void SetMixerDM(int16_t value);
int16_t GetMixerDM();
void SetMixerD8S(int16_t value);
int16_t GetMixerD8S();
void SetMixerCM(int16_t value);
int16_t GetMixerCM();
void SetMixerABYP(int16_t value);
int16_t GetMixerABYP();
void SetMixerAAOD(int16_t value);
int16_t GetMixerAAOD();
void SetMixerAAOL(int16_t value);
int16_t GetMixerAAOL();
void SetMixerAAOA(int16_t value);
int16_t GetMixerAAOA();
void SetMixerLUBYS(int16_t value);
int16_t GetMixerLUBYS();
void SetMixerALPHA78(int16_t value);
int16_t GetMixerALPHA78();
void SetMixerASH(int16_t value);
int16_t GetMixerASH();
void SetMixerOVLS(int16_t value);
int16_t GetMixerOVLS();
void SetMixerOVLINV(int16_t value);
int16_t GetMixerOVLINV();
void SetMixerALPHAINV(int16_t value);
int16_t GetMixerALPHAINV();
void SetMixerRECAPT(int16_t value);
int16_t GetMixerRECAPT();
void SetMixerEXTALPHA(int16_t value);
int16_t GetMixerEXTALPHA();
void SetMixerSHADBR(int16_t value);
int16_t GetMixerSHADBR();
void SetMixerSHADON(int16_t value);
int16_t GetMixerSHADON();
void SetMixerDAC(int16_t value);
int16_t GetMixerDAC();
void SetMixerLSW(int16_t value);
int16_t GetMixerLSW();
void SetMixerLS(int16_t value);
int16_t GetMixerLS();
void SetMixerLIVE8(int16_t value);
int16_t GetMixerLIVE8();
void SetMixerFGP(int16_t value);
int16_t GetMixerFGP();
void SetMixerZEROBLUE(int16_t value);
int16_t GetMixerZEROBLUE();
void SetMixerZERORED(int16_t value);
int16_t GetMixerZERORED();
void SetMixerCOVLZERO(int16_t value);
int16_t GetMixerCOVLZERO();
void SetMixerRSHFT(int16_t value);
int16_t GetMixerRSHFT();
void SetMixerNOTB(int16_t value);
int16_t GetMixerNOTB();
void SetMixerREDSRC(int16_t value);
int16_t GetMixerREDSRC();
void SetMixerLVINV(int16_t value);
int16_t GetMixerLVINV();
void SetMixerOVZ(int16_t value);
int16_t GetMixerOVZ();
void SetMixerOVF(int16_t value);
int16_t GetMixerOVF();
void SetMixerBC(int16_t value);  // value AND 0x0F as the whole byte
int16_t GetMixerBC();
void SetMixerDACENABLE(int16_t value);  // bit 3 of 0xDE: the DAC and PLL load enable
int16_t GetMixerDACENABLE();

// Programming from the records; no read-back checks.
void SetGenlockRegisters();
void SetMixerRegisters();

}  // namespace korv::veldorin
