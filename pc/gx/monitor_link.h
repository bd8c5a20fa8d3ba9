// The program's end of the window: a connection to the monitor process,
// started beside the program's binary when none serves this display yet.
// The picture goes through shared memory; keys and pointer moves come back
// over the socket and are handed to pc/input.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/gx/video_adapter.h"

namespace pc::gx {

class MonitorLink {
 public:
  MonitorLink() = default;
  MonitorLink(const MonitorLink&) = delete;
  MonitorLink& operator=(const MonitorLink&) = delete;
  ~MonitorLink() { Close(); }

  // False when no window can be had (no display, no monitor binary, the
  // monitor could not open its window). With `startMonitor` false only a
  // window that is up already is taken.
  bool Connect(bool startMonitor = true);
  bool connected() const { return socket_ >= 0; }

  // Puts the picture in the window: the adapter's, or any of width x height
  // pixels of 3 bytes (r, g, b).
  void Present(const VideoAdapter& adapter);
  void Present(const std::vector<uint8_t>& rgb, int width, int height);
  // Hands the window's pending events to pc/input.
  void Pump();
  void Close();

 private:
  int socket_ = -1;
  uint8_t* shared_ = nullptr;
};

}  // namespace pc::gx
