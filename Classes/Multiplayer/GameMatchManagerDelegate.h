#pragma once
// The one receiver of every match event of GameMatchManager, whichever
// transport produced it. A delegate that goes away stops being the manager's
// delegate. The player identifier is empty for the Bluetooth link.

#include <cstdint>
#include <string>
#include <vector>

class GameMatchManagerDelegate {
 public:
  virtual ~GameMatchManagerDelegate();
  virtual void onMatchFound() = 0;
  virtual void onUserCancleMatch() = 0;
  virtual void onUserInviteMatch() = 0;
  virtual void onPlayerConnected(const std::string& playerID) = 0;
  // The disconnect alert is already shown.
  virtual void onPlayerDisconnected(const std::string& playerID) = 0;
  virtual void onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID) = 0;
};
