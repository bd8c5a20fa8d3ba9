// The INI file: a positional list of values. Every line that carries a colon
// carries one number, and only the count of such lines before it gives its
// meaning; labels and sections are not interpreted.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/dos.h"

namespace korv::veldorin {

// Reads every line of the open file `cfg` into dataBuffer. Returns 0, or the
// DOS error number of a failed read (the values are then not to be used).
int ReadFile(pc::dos::Handle cfg);

// The same reading from bytes already in memory (DOS text-mode bytes).
void ReadIniText(std::string_view text);

// The distributors, in this order: each moves the next values of dataBuffer
// into its record; ReadOldSyncReg starts again at slot 0.
void ReadOldSyncReg();
void ReadGenlockReg();
void ReadNewSyncReg();
void ReadMixerReg();
void ReadNewVidinfo();
void ReadBTInfo();
void ReadVGAPlyxaMode();
void ReadDac5Data();

// Every distributor in that order: the records as the file fills them.
void DistributeIniValues();

}  // namespace korv::veldorin
