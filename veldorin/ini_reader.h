// The INI file: a positional list of values. Every line that carries a colon
// carries one number, and only the count of such lines before it gives its
// meaning; labels and sections are not interpreted.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/expected.h"
#include "pc/dos/dos.h"
#include "veldorin/records.h"

namespace korv::veldorin {

// Reads every line of the open file `cfg` into the run's dataBuffer. A failed
// read is an error carrying its DOS error number (the values are then not to
// be used).
korv::Status ReadFile(pc::dos::Handle cfg, Records& run);

// The same reading from bytes already in memory (DOS text-mode bytes).
void ReadIniText(std::string_view text, Records& run);

// The distributors, in this order: each moves the next values of dataBuffer
// into its record; ReadOldSyncReg starts again at slot 0.
void ReadOldSyncReg(Records& run);
void ReadGenlockReg(Records& run);
void ReadNewSyncReg(Records& run);
void ReadMixerReg(Records& run);
void ReadNewVidinfo(Records& run);
void ReadBTInfo(Records& run);
void ReadVGAPlyxaMode(Records& run);
void ReadDac5Data(Records& run);

// Every distributor in that order: the records as the file fills them.
void DistributeIniValues(Records& run);

}  // namespace korv::veldorin
