// tgashow name x y page: finds and programs an older PLYXA board, then
// loads a TGA image into its frame memory.
#pragma once

namespace tgashow {

// The whole program; ends through pc::dos::Terminate with status 0.
[[noreturn]] void TgashowMain(int argc, const char* const* argv);

}  // namespace tgashow
