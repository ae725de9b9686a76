#pragma once
// A two-player match of the game network's stand-in: a connected PeerConnection
// to one other running game, whose player identifier is that game's alias.
// The match reports the peer's state (connected once its delegate can hear
// it, disconnected when the link ends) and its messages, on the director's
// thread. Sending never waits for the network.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

namespace platform {

class PeerConnection;

class GameMatch : public Object {
 public:
  OBJECT_DECLARE_CLASS(GameMatch)
  enum PlayerState { kPlayerStateUnknown = 0, kPlayerStateConnected = 1, kPlayerStateDisconnected = 2 };
  struct Delegate {
    std::function<void(const std::string& playerID, int state)> playerStateChanged;
    std::function<void(const std::vector<uint8_t>& data, const std::string& playerID)> receivedData;
  };

  GameMatch() = default;
  ~GameMatch() override;
  // A match over a link that has just connected.
  static Ptr<GameMatch> matchWithConnection(std::shared_ptr<PeerConnection> link);

  // The first delegate hears the peer connect from the next turn of the
  // director's queue.
  void setDelegate(Delegate delegate);
  const std::vector<std::string>& playerIDs() const { return playerIDs_; }
  // Players still to join: 1 until the peer is connected, then 0.
  int expectedPlayerCount() const { return expected_; }
  // False when nothing could be queued (no link, or over the frame limit).
  bool sendDataToAllPlayers(const std::vector<uint8_t>& data);
  // Ends the link; no state change or message is reported afterwards.
  void disconnect();
  std::string description() const override;

 private:
  void tellPlayerState(int state);
  void tellReceived(const std::vector<uint8_t>& data);

  std::shared_ptr<PeerConnection> link_;
  std::vector<std::string> playerIDs_;
  int expected_ = 1;
  Delegate delegate_;
  bool connectReported_ = false;
};

}  // namespace platform
