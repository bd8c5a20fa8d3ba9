// The two directions of conversion. Each converts one file; success,
// refusal and a stop by the user are all seen through the ConversionUi, so
// a batch simply goes on with its next file. What returns as a failure is
// a file that could not be read or written, or a store failure
// (conversion_failure.h): the caller's stop.
#pragma once

#include <cstdint>

#include "base/expected.h"
#include "common/fixed_string.h"
#include "imgconv/conv/conversion_ui.h"

namespace imgconv {

using LongPath = korv::FixedString<255>;

// How wide a TGA row the conversion to 6RN takes, the store permitting.
enum class WidestRow {
  kRowBuffer,  // what imgconv's 64000-byte row buffer holds: 21332 pixels at 24 bits, 15999 at 32
  kSixRnLine,  // all a 6RN line can hold, 65535 pixels: the row buffer is made to fit the row
};

// An uncompressed 24- or 32-bit TGA into a plain (4 bytes a pixel) or an
// encoded (run records) 6RN file, the picture's top row becoming line 0
// whichever order the TGA stores its rows and pixels in.
korv::Status ConvertTgaToPlain6rn(const LongPath& inputPath, const LongPath& outputPath,
                                  ConversionUi& ui, WidestRow widestRow = WidestRow::kRowBuffer);
korv::Status ConvertTgaToEncoded6rn(const LongPath& inputPath, const LongPath& outputPath,
                                    ConversionUi& ui, WidestRow widestRow = WidestRow::kRowBuffer);

// A picture handed to the encoders as the uncompressed TGA file it would
// be, for readers of other formats and of TGA files stored in another
// order: an 18-byte header (type 2, 24 or 32 bits, no colour map), then
// the pixel rows. The encoders read it at increasing positions within each
// fill, and the fills from its end towards its start.
class TgaStream {
 public:
  virtual ~TgaStream() = default;
  virtual uint32_t Size() const = 0;
  // Up to `count` bytes at `position` into `bytes`; fewer at the end, or
  // when the picture cannot be read any further (the encoder then fails
  // with the DOS read error).
  virtual uint32_t Read(uint32_t position, uint8_t* bytes, uint32_t count) = 0;
};

// The encoders on a stream; `shownPath` names it on the status line.
korv::Status ConvertTgaStreamTo6rn(TgaStream& input, const LongPath& shownPath,
                                   const LongPath& outputPath, bool encoded, ConversionUi& ui,
                                   WidestRow widestRow = WidestRow::kRowBuffer);

// A plain or encoded 6RN into an uncompressed TGA of 32 bits (alpha from
// the 6RN) or 24 bits, bottom row first. Enter stops it and deletes the
// output; q during an encoded decode ends it after the line in progress.
korv::Status Convert6rnToTga(const LongPath& inputPath, const LongPath& outputPath, bool bits32,
                             ConversionUi& ui);

}  // namespace imgconv
