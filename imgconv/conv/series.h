// The numbered series of input files a base name stands for: SCAN with
// SCAN3.TGA, SCAN4.TGA and SCAN12.TGA present is the series 3 to 12.
#pragma once

#include <cstdint>
#include <string_view>

namespace imgconv {

// `directory` ends with its backslash. The series is looked for by a probe
// of the starts 1 to 8 (directory + base + n + "*." + extension), then a
// walk over every ordinary file matching base + "*." + extension; first and
// last are 0 when the probe finds nothing. A file counts only when the part
// of its name between the base name and the first dot is a number above 0
// written as the batch writes it (no sign, blank or leading zero), since the
// batch could never open it under any other name.
void FindSeries(std::string_view directory, std::string_view baseName, std::string_view extension,
                int16_t& first, int16_t& last);

}  // namespace imgconv
