/*
 * Turns the board's parameter record, and the M8 record when that option is present, into one
 * block of labelled text. FormatParameters builds the text line by line through Append and has no
 * output of its own; DumpParameters sends the finished string to the console in a single call.
 */
#include "tgashow/parameter_dump.h"

#include <cstdarg>
#include <cstdio>

#include "pc/dos/dos.h"

namespace tgashow {
namespace {

// The attribute lets the compiler check the arguments against the format. A piece longer than 159
// characters is cut there, its newline included; the heading takes 21 besides the title, so a
// title of up to 138 fits whole.
__attribute__((format(printf, 2, 3))) void Append(std::string& out, const char* format, ...) {
  char line[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

}  // namespace

std::string FormatParameters(const PlyxaParameterRecord& parameters, const M8RegisterRecord& m8,
                             std::string_view title) {
  const PlyxaParameterRecord& p = parameters;
  const M8RegisterRecord& m = m8;
  std::string out;
  // A string_view need not end in a zero byte, so the length is passed as the precision.
  Append(out, "\nPLYXA PARAMETERS:  %.*s\n", int(title.size()), title.data());
  Append(out, "Memory Address  = 0x%04x,  I/O Space   = 0x%04x,  BytesPerPixel = %06d\n", p.segment,
         p.ioBase, p.bytesPerPixel);
  Append(out, "RowsPerBank     = %06d,  MaxBank     = %06d,  Page Mode     = %06d\n", p.rowsPerBank,
         p.maxBank, p.pageMode);
  out += "\n";
  Append(out, "Mode Register   = 0x%04x,  Mask        = %06d,  VCRCon = 0x%04x\n", p.modeRegister,
         p.mask, p.vcrCon);
  // The casts hold a negative value to four digits: -1 prints as 0xffff, not 0xffffffff.
  Append(out, "PageLower       = 0x%04x,  PageUpper   = 0x%04x,  SatHue = 0x%04x\n",
         uint16_t(p.pageLower), uint16_t(p.pageUpper), p.satHue);
  Append(out, "Vertical Pan    = %06d,  BorderColor = 0x%08lx\n", p.verticalPan,
         static_cast<unsigned long>(p.borderColor));
  out += "\n";
  Append(out, "BoardType       = %06d,  Xoffset     = %06d,  Yoffset        = %06d\n", p.boardType,
         p.xOffset, p.yOffset);
  Append(out, "LinesPerField   = %06d,  Interlace   = %06d,  Overscan Avail = %06d\n",
         p.linesPerField, p.interlace, p.overscanAvail);
  Append(out, "PanXOrig        = %06d,  PanYOrig    = %06d,  Overscan On    = %06d\n", p.panXOrigin,
         p.panYOrigin, p.overscanOn);
  Append(out, "GenLock         = %06d,  Contrast    = %06d,  Hue            = %06d\n", p.genLock,
         p.contrast, p.hue);
  Append(out, "Saturation      = %06d,  RGBorCV     = %06d,  VCRorCam       = %06d\n", p.saturation,
         p.rgbOrCv, p.vcrOrCam);
  out += "Display Registers:\n";
  // The numbers run down the columns: the first row shows registers 0, 5, 10 and so on, the second
  // 1, 6, 11. A count that is not a multiple of five just leaves the lower rows shorter.
  for (int row = 0; row < 5; ++row) {
    for (int index = row; index < kDisplayRegisterCount; index += 5) {
      Append(out, "  %02d = 0x%04x", index, uint16_t(p.displayRegisters[index]));
    }
    out += "\n";
  }
  // Only a value of exactly 1 counts as present; otherwise the other M8 fields are not read.
  if (m.present == 1) {
    out += "M8 Registers:\n";
    Append(out, "  Offset        = %06d,  Gain          = %06d\n", m.offset, m.gain);
    Append(out, "  Mode Register = 0x%04x,  In Map        = %06d,  Out Map       = %06d\n",
           uint16_t(m.modeRegister), m.inMap, m.outMap);
    Append(out, "  Loop Through  = %06d,  Top Function  = %06d,  CGAInterlace  = %06d\n",
           m.loopThrough, m.topFunction, m.cgaInterlace);
  }
  return out;
}

void DumpParameters(const PlyxaParameterRecord& parameters, const M8RegisterRecord& m8,
                    std::string_view title) {
  pc::dos::ConsoleWrite(FormatParameters(parameters, m8, title));
}

}  // namespace tgashow
