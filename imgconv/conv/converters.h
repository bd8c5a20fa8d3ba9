// The two directions of conversion. Each converts one file; success,
// refusal and a stop by the user are all seen through the ConversionUi, so
// a batch simply goes on with its next file.
#pragma once

#include "common/fixed_string.h"
#include "imgconv/conv/conversion_ui.h"

namespace imgconv {

using LongPath = korv::FixedString<255>;

// An uncompressed 24- or 32-bit TGA into a plain (4 bytes a pixel) or an
// encoded (run records) 6RN file, the picture's last row becoming line 0.
void ConvertTgaToPlain6rn(const LongPath& inputPath, const LongPath& outputPath, ConversionUi& ui);
void ConvertTgaToEncoded6rn(const LongPath& inputPath, const LongPath& outputPath,
                            ConversionUi& ui);

// A plain or encoded 6RN into an uncompressed TGA of 32 bits (alpha from
// the 6RN) or 24 bits, bottom row first. Enter stops it and deletes the
// output; q during an encoded decode ends it after the line in progress.
void Convert6rnToTga(const LongPath& inputPath, const LongPath& outputPath, bool bits32,
                     ConversionUi& ui);

}  // namespace imgconv
