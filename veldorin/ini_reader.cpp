#include "veldorin/ini_reader.h"

#include <cstddef>

#include "veldorin/records.h"

namespace korv::veldorin {
namespace {

// A line is read in pieces of at most this many characters, its line end
// included; each further piece of a longer line counts as a line of its own.
constexpr size_t kPieceLength = 99;
constexpr char kEndOfFileMark = 0x1A;  // DOS text mode ends the file here

int valueLineCount = 0;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

// The digits at the start of `text`, as a number reduced to 16 bits (the
// low 16 bits of the full value, however long it is).
bool ReadDigits(std::string_view text, int base, uint16_t& value) {
  value = 0;
  size_t used = 0;
  for (; used < text.size(); ++used) {
    int digit = HexDigit(text[used]);
    if (digit < 0 || digit >= base) break;
    value = static_cast<uint16_t>(value * base + digit);
  }
  return used > 0;
}

bool ReadDecimal(std::string_view text, uint16_t& value) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  bool negative = false;
  if (start < text.size() && (text[start] == '-' || text[start] == '+')) {
    negative = text[start] == '-';
    ++start;
  }
  if (!ReadDigits(text.substr(start), 10, value)) return false;
  if (negative) value = static_cast<uint16_t>(-value);
  return true;
}

// Steps of one line: comments and lines without a colon take no slot; from
// the first colon on, "0x" (then "0X") anywhere in the rest of the line
// makes the number hexadecimal, else a decimal number follows the colon.
void HandleLine(std::string_view line) {
  line = line.substr(0, line.find('\0'));  // the text of a line ends at a zero byte
  if (line.empty() || line[0] == ';') return;
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  std::string_view rest = line.substr(colon);
  uint16_t value = 0;
  bool haveValue = false;
  size_t hex = rest.find("0x");
  if (hex == std::string_view::npos) hex = rest.find("0X");
  if (hex != std::string_view::npos) {
    haveValue = ReadDigits(rest.substr(hex + 2), 16, value);
  } else {
    haveValue = ReadDecimal(rest.substr(1), value);
  }
  // Value lines beyond the buffer are read and ignored.
  if (valueLineCount < kDataBufferSlots && haveValue) {
    dataBuffer[valueLineCount] = static_cast<int16_t>(value);
  }
  if (valueLineCount < kDataBufferSlots) ++valueLineCount;
}

// Cuts text-mode bytes into pieces: carriage returns are dropped, a line
// feed ends a piece (and belongs to it), the end-of-file mark ends the text.
class PieceSplitter {
 public:
  // Returns false once the end-of-file mark has been seen.
  bool Feed(std::string_view bytes) {
    for (char c : bytes) {
      if (c == kEndOfFileMark) return false;
      if (c == '\r') continue;
      piece_[length_++] = c;
      if (c == '\n' || length_ == kPieceLength) Flush();
    }
    return true;
  }
  void Flush() {
    if (length_ > 0) HandleLine(std::string_view(piece_, length_));
    length_ = 0;
  }

 private:
  char piece_[kPieceLength];
  size_t length_ = 0;
};

int16_t Next() {
  return dataBuffer[bufferPos++];
}

}  // namespace

int ReadFile(pc::dos::Handle cfg) {
  valueLineCount = 0;
  PieceSplitter splitter;
  char chunk[512];
  for (;;) {
    uint32_t got = 0;
    if (int status = pc::dos::Read(cfg, chunk, sizeof chunk, got); status != pc::dos::kOk) {
      return status;
    }
    if (got == 0 || !splitter.Feed(std::string_view(chunk, got))) break;
  }
  splitter.Flush();
  return 0;
}

void ReadIniText(std::string_view text) {
  valueLineCount = 0;
  PieceSplitter splitter;
  splitter.Feed(text);
  splitter.Flush();
}

void ReadOldSyncReg() {
  bufferPos = 0;
  OldSyncParams& r = initOldSyncReg;
  r.activeBorder.o.x = Next();
  r.activeBorder.o.y = Next();
  r.activeBorder.c.x = Next();
  r.activeBorder.c.y = Next();
  r.horiPreshift = Next();
  r.modeReg = Next();
  r.horiPhase = Next();
}

void ReadGenlockReg() {
  initGenlockReg.refTotal = Next();
  initGenlockReg.fldDetector = Next();
  initGenlockReg.vertPerloadMode = Next();
}

void ReadNewSyncReg() {
  NewSyncParams& r = initNewSyncReg;
  r.vertTotal = Next();
  r.horiTotal = Next();
  r.vertSyncWidth = Next();
  r.horiSyncWidth = Next();
  r.horiPhase = Next();
  r.vertBlankEnd = Next();
  r.horiBlankStart = Next();
  r.horiBlankEnd = Next();
  r.vertActiveStart = Next();
  r.vertActiveEnd = Next();
  r.horiActiveStart = Next();
  r.horiActiveEnd = Next();
  r.burstGateStart = Next();
  r.burstGateWidth = Next();
  r.syncControl1 = Next();
  r.syncControl2 = Next();
}

void ReadMixerReg() {
  MixerParams& r = initMixerReg;
  for (int16_t* field :
       {&r.mixerBORD0,    &r.mixerBORD1,    &r.mixerBORD2,    &r.mixerBORD3,    &r.mixerMIXON,
        &r.mixerCONT,     &r.mixerRGB,      &r.mixerLEV1,     &r.mixerHUE,      &r.mixerSAT,
        &r.mixerLEV2,     &r.mixerSVHS,     &r.mixerDM,       &r.mixerDBS,      &r.mixerCM0,
        &r.mixerCM1,      &r.mixerCM2,      &r.mixerABYP,     &r.mixerAAOD,     &r.mixerAAOL,
        &r.mixerAAOA,     &r.mixerLUBYS,    &r.mixerALPHA78,  &r.mixerASH,      &r.mixerOVLS,
        &r.mixerOVLINV,   &r.mixerALPHAINV, &r.mixerRECAPT,   &r.mixerEXTALPHA, &r.mixerSHADBR,
        &r.mixerSHADON,   &r.mixerLSW,      &r.mixerLS,       &r.mixerLIVE8,    &r.mixerFGP,
        &r.mixerZEROB,    &r.mixerZEROR,    &r.mixerCOVLZERO, &r.mixerRSHFT,    &r.mixerNOTB,
        &r.mixerREDSRC,   &r.mixerLVINV,    &r.mixerOVZ,      &r.mixerOVF,      &r.mixerBC,
        &r.mixer1024,     &r.mixerVXP,      &r.mixerOVLS2,    &r.mixerVOS,      &r.mixerMIXLOCK,
        &r.mixerCAPTPIPE, &r.mixerADIF,     &r.mixerCOMP0,    &r.mixerCOMP1,    &r.mixerCOMP2}) {
    *field = Next();
  }
}

void ReadNewVidinfo() {
  VidParams& r = initVidinfo;
  // The file's order, which puts vidINVODD before vidINVODDL and has no
  // value for vidHIDREG.
  for (int16_t* field :
       {&r.vidOldVSTRT, &r.vidPERM,  &r.vidBTY,   &r.vidOLDPGSEL, &r.vidRWS,     &r.vidWWS,
        &r.vidIWS,      &r.vidBYCAP, &r.vidNINT,  &r.vidINVODD,   &r.vidINVODDL, &r.vidCKM,
        &r.vidMS16,     &r.vidORIG,  &r.vidDALE,  &r.vidTOP,      &r.vidBOT,     &r.vidNewVSTRT,
        &r.vidBITC,     &r.vidNTAP,  &r.vidMCS16, &r.vidMADR,     &r.vidMAP,     &r.vidMEM816}) {
    *field = Next();
  }
  memoryConfig = static_cast<int16_t>(r.vidPERM / 256 * 32);
  if (r.vidMADR == 0) {
    // The 4 KB block of the memory window, counted from segment 0x8000.
    r.vidMADR = static_cast<int16_t>(static_cast<uint16_t>(plyxaPlusInfo.memLoc + 0x8000) >> 12);
  }
}

void ReadBTInfo() {
  BrookTreeParams& r = initBrookTree;
  r.btWRMODE = Next();
  r.btCOLOR = Next();
  r.btMASK = Next();
  r.btRDMODE = Next();
  r.btOVWRMODE = Next();
  r.btOVREG = Next();
  r.btCMDREG = static_cast<int16_t>(Next() & 0xF0);  // the command register's upper bits
  for (int bit = 0; bit < 4; ++bit)
    r.btCMDREG = static_cast<int16_t>(r.btCMDREG | (Next() & 1) << bit);
  r.btOVRDMODE = Next();
}

void ReadVGAPlyxaMode() {
  plyxaVGAMode[0] = Next();
  plyxaVGAMode[1] = Next();
}

void ReadDac5Data() {
  Dac5data[0] = Next();
}

void DistributeIniValues() {
  ReadOldSyncReg();
  ReadGenlockReg();
  ReadNewSyncReg();
  ReadMixerReg();
  ReadNewVidinfo();
  ReadBTInfo();
  ReadVGAPlyxaMode();
  ReadDac5Data();
}

}  // namespace korv::veldorin
