#include "imgconv/shell/settings.h"

namespace imgconv {

korv::FixedString<12> productName = "KORV";
Path startDirectory;
Path imageDirectory;
Path imagePath;
Path programDirectory;
Path programPath;
Path commandInterpreterPath;

uint16_t pointingDevice = kPointingMouse;
uint8_t tabletPort = 1;
TabletPorts tabletPorts;
uint16_t pointerRange = 0;

uint16_t messageBoxColumn = 20;
uint16_t messageBoxRow = 10;
uint16_t screenWidth = 640;
uint16_t screenHeight = 480;

uint8_t lastKey = 0;
std::array<korv::FixedString<12>, 9> lastFiles;

int32_t heapBaseline = 0;
uint8_t* windowPool = nullptr;
uint8_t* kitWorkBuffer = nullptr;

TabletPorts TabletPortsOf(uint8_t port) {
  static constexpr uint16_t kBases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  uint16_t base = kBases[(port >= 1 && port <= 4) ? port - 1 : 0];
  return {base, uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 5)};
}

}  // namespace imgconv
