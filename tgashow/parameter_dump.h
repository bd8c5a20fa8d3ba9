// The parameter and register dump: where tgashow looked for the board and
// what it programmed, for a user whose board does not answer.
#pragma once

#include <string>
#include <string_view>

namespace tgashow {

// The dump as text, from the shadows alone.
std::string FormatParameters(std::string_view title);
// Writes it to standard output.
void DumpParameters(std::string_view title);

}  // namespace tgashow
