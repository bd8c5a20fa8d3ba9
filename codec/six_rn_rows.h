// The one writer of 6RN pixel rows, plain and encoded, for imgconv's
// converter and the codec's own writer alike. A row comes as TGA pixels:
// blue, green, red, and at 4 bytes a pixel a fourth byte that never reaches
// the 6RN (alpha is written 255). Runs compare red, green and blue only and
// never cross the row's end; their only limit is the width.
//
// The rows go into a sink's pieces: the sink gives `uint8_t* Piece()` with
// room for pieceSize + 6 bytes, of which `uint32_t fill` are made, and
// `korv::Status WritePiece()` hands them on (and empties the piece, fill 0
// again) once fill has reached pieceSize; its failure ends the row (a sink
// whose WritePiece returns nothing stops the program itself when it
// fails). The pieces are those of a loop testing the fill after every
// pixel.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/byte_order.h"
#include "base/expected.h"
#include "codec/six_rn.h"

namespace korv::six_rn {

static_assert(std::endian::native == std::endian::little, "pixels are handled as LE words");

// A TGA pixel (blue, green, red first) as one little-endian word, red in
// its third byte. A 3-byte row is read 4 bytes at a time, so its last
// pixel takes one byte from behind the row: a readable byte must follow
// the row; it is masked off.
inline uint32_t LoadBgr(const uint8_t* pixel) {
  uint32_t word;
  std::memcpy(&word, pixel, 4);
  return word & 0xFFFFFF;
}

// Red, green, blue, alpha 255 in file order, from a word of LoadBgr.
inline uint32_t SixRnPixel(uint32_t bgr) {
  return (__builtin_bswap32(bgr) >> 8) | (uint32_t(kAlpha) << 24);
}

template <typename Sink>
Status WritePieceOf(Sink& out) {
  if constexpr (std::is_void_v<decltype(out.WritePiece())>) {
    out.WritePiece();
    return {};
  } else {
    return out.WritePiece();
  }
}

// Plain: 4 bytes a pixel, the piece filled up to pieceSize and written,
// the row going on in the next.
template <uint32_t kBytes, typename Sink>
Status AppendPlainRow(const uint8_t* row, uint32_t width, Sink& out, uint32_t pieceSize) {
  static_assert(kBytes == 3 || kBytes == 4);
  uint8_t* buffer = out.Piece();
  uint32_t fill = out.fill;
  for (uint32_t j = 0; j < width;) {
    const uint32_t room = (pieceSize - fill + kPlainPixelSize - 1) / kPlainPixelSize;
    const uint32_t end = j + std::min(width - j, room);
    for (; j < end; ++j, fill += kPlainPixelSize) {
      const uint32_t pixel = SixRnPixel(LoadBgr(row + kBytes * j));
      std::memcpy(buffer + fill, &pixel, kPlainPixelSize);
    }
    if (fill >= pieceSize) {
      out.fill = fill;
      KORV_TRY(WritePieceOf(out));
      buffer = out.Piece();
      fill = 0;
    }
  }
  out.fill = fill;
  return {};
}

// Encoded: one record a run; a row holds at least one pixel. The record of
// the run so far is written at every pixel and kept only where the colour
// changes, so the loop has no branch on the picture's content (photographs
// change colour every pixel or two, unpredictably). With a piece size that
// is a multiple of 6 the piece reaches it exactly.
template <uint32_t kBytes, typename Sink>
// Kept out of the caller's loop: inlined there, its state spills to memory.
[[gnu::noinline]] Status AppendEncodedRow(const uint8_t* row, uint32_t width, Sink& out,
                                          uint32_t pieceSize) {
  static_assert(kBytes == 3 || kBytes == 4);
  uint8_t* buffer = out.Piece();
  uint32_t fill = out.fill;
  uint32_t colour = LoadBgr(row);
  uint32_t runStart = 0;
  for (uint32_t j = 1; j <= width; ++j) {
    // Past the last pixel a colour no pixel has ends the final run.
    const uint32_t pixel = j < width ? LoadBgr(row + kBytes * j) : 0xFF000000u;
    const uint32_t record = SixRnPixel(colour);
    std::memcpy(buffer + fill, &record, 4);
    WriteLe16(buffer + fill + 4, uint16_t(j - runStart));
    // All ones where the colour changes; masks, since a compiler turns
    // a choice back into the branch this loop avoids.
    const uint32_t changed = 0u - uint32_t(pixel != colour);
    fill += kRecordSize & changed;
    runStart ^= (runStart ^ j) & changed;
    colour = pixel;
    if (fill >= pieceSize) {
      out.fill = fill;
      KORV_TRY(WritePieceOf(out));
      buffer = out.Piece();
      fill = 0;
    }
  }
  out.fill = fill;
  return {};
}

}  // namespace korv::six_rn
