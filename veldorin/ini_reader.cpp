#include "veldorin/ini_reader.h"

#include <cstddef>
#include <initializer_list>
#include <string>

#include "veldorin/records.h"

namespace korv::veldorin {
namespace {

// A line is read in pieces of at most this many characters, its line end
// included; each further piece of a longer line counts as a line of its own.
constexpr size_t kPieceLength = 99;
constexpr char kEndOfFileMark = 0x1A;  // DOS text mode ends the file here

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

// The number of a value line: from the first colon on, "0x" (then "0X")
// anywhere in the rest of the line makes it hexadecimal, else a decimal
// number follows the colon. False when there are no digits.
bool ReadLineValue(std::string_view rest, uint16_t& value) {
  size_t hex = rest.find("0x");
  if (hex == std::string_view::npos) hex = rest.find("0X");
  if (hex != std::string_view::npos) return ReadDigits(rest.substr(hex + 2), 16, value);
  return ReadDecimal(rest.substr(1), value);
}

// Cuts text-mode bytes into pieces (carriage returns are dropped, a line
// feed ends a piece and belongs to it, the end-of-file mark ends the text)
// and stores the value of each value line in the run's next slot.
class PieceSplitter {
 public:
  explicit PieceSplitter(Records& run) : run_(run) {}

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
  // Comments and lines without a colon take no slot.
  void HandleLine(std::string_view line) {
    line = line.substr(0, line.find('\0'));  // the text of a line ends at a zero byte
    if (line.empty() || line[0] == ';') return;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    // Value lines beyond the buffer are read and ignored.
    if (valueLines_ == kDataBufferSlots) return;
    uint16_t value = 0;
    if (ReadLineValue(line.substr(colon), value)) {
      run_.dataBuffer[valueLines_] = static_cast<int16_t>(value);
    }
    ++valueLines_;
  }

  Records& run_;
  int valueLines_ = 0;
  char piece_[kPieceLength];
  size_t length_ = 0;
};

int16_t Next(Records& run) {
  return run.dataBuffer[run.bufferPos++];
}

// The next values, one each, into `fields` in the order given.
void Take(Records& run, std::initializer_list<int16_t*> fields) {
  for (int16_t* field : fields) *field = Next(run);
}

}  // namespace

korv::Status ReadFile(pc::dos::Handle cfg, Records& run) {
  PieceSplitter splitter(run);
  char chunk[512];
  for (;;) {
    uint32_t got = 0;
    if (int status = pc::dos::Read(cfg, chunk, sizeof chunk, got); status != pc::dos::kOk) {
      return korv::Error{"the INI file cannot be read (DOS error " + std::to_string(status) + ")",
                         status};
    }
    if (got == 0 || !splitter.Feed(std::string_view(chunk, got))) break;
  }
  splitter.Flush();
  return {};
}

void ReadIniText(std::string_view text, Records& run) {
  PieceSplitter splitter(run);
  splitter.Feed(text);
  splitter.Flush();
}

void ReadOldSyncReg(Records& run) {
  run.bufferPos = 0;
  OldSyncParams& r = run.oldSync;
  Take(run, {&r.activeBorder.o.x, &r.activeBorder.o.y, &r.activeBorder.c.x, &r.activeBorder.c.y,
             &r.horiPreshift, &r.modeReg, &r.horiPhase});
}

void ReadGenlockReg(Records& run) {
  GenlockParams& r = run.genlock;
  Take(run, {&r.refTotal, &r.fldDetector, &r.vertPerloadMode});
}

void ReadNewSyncReg(Records& run) {
  NewSyncParams& r = run.newSync;
  Take(run, {&r.vertTotal, &r.horiTotal, &r.vertSyncWidth, &r.horiSyncWidth, &r.horiPhase,
             &r.vertBlankEnd, &r.horiBlankStart, &r.horiBlankEnd, &r.vertActiveStart,
             &r.vertActiveEnd, &r.horiActiveStart, &r.horiActiveEnd, &r.burstGateStart,
             &r.burstGateWidth, &r.syncControl1, &r.syncControl2});
}

void ReadMixerReg(Records& run) {
  MixerParams& r = run.mixer;
  Take(run,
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
        &r.mixerCAPTPIPE, &r.mixerADIF,     &r.mixerCOMP0,    &r.mixerCOMP1,    &r.mixerCOMP2});
}

void ReadNewVidinfo(Records& run) {
  VidParams& r = run.video;
  // The file's order, which puts vidINVODD before vidINVODDL and has no
  // value for vidHIDREG.
  Take(run,
       {&r.vidOldVSTRT, &r.vidPERM,  &r.vidBTY,   &r.vidOLDPGSEL, &r.vidRWS,     &r.vidWWS,
        &r.vidIWS,      &r.vidBYCAP, &r.vidNINT,  &r.vidINVODD,   &r.vidINVODDL, &r.vidCKM,
        &r.vidMS16,     &r.vidORIG,  &r.vidDALE,  &r.vidTOP,      &r.vidBOT,     &r.vidNewVSTRT,
        &r.vidBITC,     &r.vidNTAP,  &r.vidMCS16, &r.vidMADR,     &r.vidMAP,     &r.vidMEM816});
  run.memoryConfig = static_cast<int16_t>(r.vidPERM / 256 * 32);
  if (r.vidMADR == 0) {
    // The 4 KB block of the memory window, counted from segment 0x8000.
    r.vidMADR = static_cast<int16_t>(static_cast<uint16_t>(run.board.memLoc + 0x8000) >> 12);
  }
}

void ReadBTInfo(Records& run) {
  RamdacParams& r = run.ramdac;
  Take(run, {&r.btWRMODE, &r.btCOLOR, &r.btMASK, &r.btRDMODE, &r.btOVWRMODE, &r.btOVREG});
  r.btCMDREG = static_cast<int16_t>(Next(run) & 0xF0);  // the command register's upper bits
  for (int bit = 0; bit < 4; ++bit)
    r.btCMDREG = static_cast<int16_t>(r.btCMDREG | (Next(run) & 1) << bit);
  r.btOVRDMODE = Next(run);
}

void ReadVGAPlyxaMode(Records& run) {
  Take(run, {&run.vgaMode[0], &run.vgaMode[1]});
}

void ReadDac5Data(Records& run) {
  run.dac5[0] = Next(run);
}

void DistributeIniValues(Records& run) {
  ReadOldSyncReg(run);
  ReadGenlockReg(run);
  ReadNewSyncReg(run);
  ReadMixerReg(run);
  ReadNewVidinfo(run);
  ReadBTInfo(run);
  ReadVGAPlyxaMode(run);
  ReadDac5Data(run);
}

}  // namespace korv::veldorin
