// The parameter and register dump: where tgashow looked for the board and
// what it programmed, for a user whose board does not answer.
#pragma once

#include <string>
#include <string_view>

#include "tgashow/plyxa_parameters.h"

namespace tgashow {

// The dump as text, from the records' shadows alone.
std::string FormatParameters(const PlyxaParameterRecord& parameters, const M8RegisterRecord& m8,
                             std::string_view title);
// Writes it to standard output.
void DumpParameters(const PlyxaParameterRecord& parameters, const M8RegisterRecord& m8,
                    std::string_view title);

}  // namespace tgashow
