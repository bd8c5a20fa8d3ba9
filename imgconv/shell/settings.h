// imgconv's program-wide values. Start-up fills them; every other part of
// the program only reads them, except the last key, which every routine
// that reads a key writes.
#pragma once

#include <array>
#include <cstdint>

#include "common/fixed_string.h"

namespace imgconv {

using Path = korv::FixedString<128>;

inline constexpr uint16_t kPointingTablet = 1;
inline constexpr uint16_t kPointingMouse = 10;

struct TabletPorts {
  uint16_t data = 0x3F8;
  uint16_t interruptEnable = 0x3F9;
  uint16_t lineControl = 0x3FB;
  uint16_t lineStatus = 0x3FD;
};

extern korv::FixedString<12> productName;
extern Path startDirectory;
extern Path imageDirectory;
extern Path imagePath;  // image directory + "\"
extern Path programDirectory;
extern Path programPath;             // program directory + "\"
extern Path commandInterpreterPath;  // program path + "command.com"

extern uint16_t pointingDevice;
extern uint8_t tabletPort;  // 1 to 4
extern TabletPorts tabletPorts;
extern uint16_t pointerRange;  // R: the mouse driver reports 0 to R on both axes

extern uint16_t messageBoxColumn;
extern uint16_t messageBoxRow;
extern uint16_t screenWidth;
extern uint16_t screenHeight;

extern uint8_t lastKey;
extern std::array<korv::FixedString<12>, 9> lastFiles;

extern int32_t heapBaseline;
inline constexpr uint32_t kWindowPoolSize = 32768;
inline constexpr uint32_t kKitWorkBufferSize = 4096;
extern uint8_t* windowPool;     // nullptr until the main body takes it
extern uint8_t* kitWorkBuffer;  // nullptr until the main body takes it

// The four port numbers of a tablet on serial port 1 to 4.
TabletPorts TabletPortsOf(uint8_t port);

}  // namespace imgconv
