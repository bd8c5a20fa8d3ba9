// imgconv's values for one run, in one object. imgconv::Main owns it and
// hands it down to every routine that needs it. Start-up fills it; every
// other part of the program only reads it, except the last key, which
// every routine that reads a key writes, and the window image, which every
// window uses in turn.
#pragma once

#include <array>
#include <cstdint>

#include "common/fixed_string.h"
#include "pc/gx/gx.h"

namespace imgconv {

using Path = korv::FixedString<128>;

inline constexpr uint16_t kPointingTablet = 1;
inline constexpr uint16_t kPointingMouse = 10;
inline constexpr uint32_t kWindowPoolSize = 32768;
inline constexpr uint32_t kKitWorkBufferSize = 4096;

struct TabletPorts {
  uint16_t data = 0x3F8;
  uint16_t interruptEnable = 0x3F9;
  uint16_t lineControl = 0x3FB;
  uint16_t lineStatus = 0x3FD;
};

struct Settings {
  korv::FixedString<12> productName = "KORV";
  Path startDirectory;
  Path imageDirectory;
  Path imagePath;  // image directory + "\"
  Path programDirectory;
  Path programPath;             // program directory + "\"
  Path commandInterpreterPath;  // program path + "command.com"

  uint16_t pointingDevice = kPointingMouse;
  uint8_t tabletPort = 1;  // 1 to 4
  TabletPorts tabletPorts;
  uint16_t pointerRange = 0;  // R: the mouse driver reports 0 to R on both axes

  uint16_t messageBoxColumn = 20;
  uint16_t messageBoxRow = 10;
  uint16_t screenWidth = 640;
  uint16_t screenHeight = 480;

  uint8_t lastKey = 0;
  std::array<korv::FixedString<12>, 9> lastFiles;

  int32_t heapBaseline = 0;
  uint8_t* windowPool = nullptr;     // nullptr until the main body takes it
  uint8_t* kitWorkBuffer = nullptr;  // nullptr until the main body takes it

  // The one kit image every window saves the screen under (one window is
  // open at a time).
  pc::gx::Image windowImage;
};

// The four port numbers of a tablet on serial port 1 to 4.
TabletPorts TabletPortsOf(uint8_t port);

}  // namespace imgconv
