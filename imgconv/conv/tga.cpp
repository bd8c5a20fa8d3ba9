/*
 * Accepts only the TGA headers the converters can handle, and builds the header for the files they
 * write, leaving the byte layout to the shared EncodeHeader.
 */
#include "imgconv/conv/tga.h"

namespace imgconv::tga {

bool IsConvertible(const korv::tga::Header& h) {
  return h.colourMapType == 0 && h.imageType == korv::tga::kTrueColour &&
         (h.pixelDepth == 24 || h.pixelDepth == 32);
}

void WriteHeader(uint8_t (&bytes)[kHeaderSize], uint16_t width, uint16_t height, bool bits32) {
  korv::tga::Header h;
  h.imageType = korv::tga::kTrueColour;
  h.width = width;
  h.height = height;
  h.pixelDepth = bits32 ? 32 : 24;
  h.descriptor = bits32 ? 8 : 0;  // 8 alpha bits
  korv::tga::EncodeHeader(h, bytes);
}

}  // namespace imgconv::tga
