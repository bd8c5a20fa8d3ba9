#include "pc/boards/two_wire_bus.h"

namespace pc::boards {

bool TwoWireBus::DataLine(bool host_data) const {
  bool level = host_data;
  for (const TwoWireDevice* device : devices_) level = level && device->DataOut();
  return level;
}

void TwoWireBus::Drive(bool clock, bool data, bool new_clock, bool new_data) {
  bool line_before = DataLine(data);
  bool line_after = DataLine(new_data);
  if (clock && line_before != line_after) {
    for (TwoWireDevice* device : devices_) line_after ? device->Stop() : device->Start();
  }
  if (new_clock == clock) return;
  if (new_clock) {
    // Every device samples the same level, whatever the others do at the edge.
    bool level = DataLine(new_data);
    for (TwoWireDevice* device : devices_) device->ClockRise(level);
  } else {
    for (TwoWireDevice* device : devices_) device->ClockFall();
  }
}

}  // namespace pc::boards
