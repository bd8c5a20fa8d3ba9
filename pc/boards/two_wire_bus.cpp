/*
 * Combines host and device levels into one data line and turns the host's moves into device calls:
 * start or stop first, then the clock edge.
 */
#include "pc/boards/two_wire_bus.h"

namespace pc::boards {

bool TwoWireBus::DataLine(bool hostData) const {
  bool level = hostData;
  for (const TwoWireDevice* device : devices_) level = level && device->DataOut();
  return level;
}

void TwoWireBus::Drive(bool clock, bool data, bool newClock, bool newData) {
  bool lineBefore = DataLine(data);
  bool lineAfter = DataLine(newData);
  // Compares the combined line, so a host change hidden by a device pulling low signals nothing.
  if (clock && lineBefore != lineAfter) {
    for (TwoWireDevice* device : devices_) lineAfter ? device->Stop() : device->Start();
  }
  if (newClock == clock) return;
  if (newClock) {
    // Every device samples the same level, whatever the others do at the edge.
    bool level = DataLine(newData);
    for (TwoWireDevice* device : devices_) device->ClockRise(level);
  } else {
    for (TwoWireDevice* device : devices_) device->ClockFall();
  }
}

}  // namespace pc::boards
