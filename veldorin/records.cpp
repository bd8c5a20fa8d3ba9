/*
 * Supplies the fixed texts that the program prints, picked by MessageSlot.
 */
#include "veldorin/records.h"

namespace korv::veldorin {

// The order must follow MessageSlot. Slots 4 and 5 hold the same text, and the last slot has no
// enumerator.
const std::array<const char*, 8> kMessages = {
    "ERROR : Incorrect syntax.\n        Type VELDORIN  Txx.INI\n",
    "ERROR : PLYXA+ not found or inoperative hardware.\n",
    "ERROR : Non-standard memory configuration.\n",
    "WARNING : INI file not compatible with set memory configuration.\n",
    "          Please rerun VELDORIN with the T16.INI file.\n",
    "          Please rerun VELDORIN with the T16.INI file.\n",
    "          Please rerun VELDORIN with the T16.INI or T24.INI file.\n",
    "",
};

}  // namespace korv::veldorin
