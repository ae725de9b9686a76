#pragma once
// The receiver of the Bluetooth peer link's messages and events, on the
// director's thread. A receiver that goes away stops being the link's receiver.

#include <cstdint>
#include <vector>

class DataArriver {
 public:
  virtual ~DataArriver();
  virtual void onDataArrive(const std::vector<uint8_t>& data) = 0;
  virtual void onConnected() = 0;
  virtual void onDisconnected() = 0;
  virtual void onCancelConnect() = 0;
};
