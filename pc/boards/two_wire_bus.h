// The PLYXA+ two-wire serial bus: a clock line and a data line driven by the
// host through register bits, with the EEPROM, the two octal DACs and the
// subcarrier PLL listening. Both lines are open-drain: the data line is low
// when the host or any device pulls it low. Devices see the bus as line
// changes: a start (data falls while the clock is high), a stop (data rises
// while the clock is high), and the clock's rising and falling edges.
#pragma once

#include <initializer_list>
#include <vector>

namespace pc::boards {

class TwoWireDevice {
 public:
  virtual ~TwoWireDevice() = default;
  virtual void Start() {}
  virtual void Stop() {}
  // `data` is the line's level while the clock rises.
  virtual void ClockRise(bool data) = 0;
  virtual void ClockFall() {}
  // The level this device lets the data line have: false pulls it low.
  virtual bool DataOut() const { return true; }
};

class TwoWireBus {
 public:
  TwoWireBus(std::initializer_list<TwoWireDevice*> devices) : devices_(devices) {}

  // The data line's level with the host driving `hostData`.
  bool DataLine(bool hostData) const;
  // The host moves its drive from (clock, data) to (newClock, newData).
  // When one write changes both, the data line changes first.
  void Drive(bool clock, bool data, bool newClock, bool newData);

 private:
  std::vector<TwoWireDevice*> devices_;
};

}  // namespace pc::boards
