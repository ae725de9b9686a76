#pragma once
// A Bluetooth match waiting for its peer on a free port of 127.0.0.1: a match
// for the screens to stop. Stopped, the link has no session any more.

#include <string>

#include "BluetoothConnect.h"
#include "GameMatchManager.h"
#include "multiplayer/PeerTestSupport.h"
#include "support/ScopedEnv.h"

namespace gametest {

inline void startWaitingBluetoothMatch() {
  const std::string peer = "listen:" + std::to_string(peertest::freeLoopbackPort());
  testsupport::ScopedEnv env("QUORVIN_PEER", peer.c_str());
  GameMatchManagerDelegate* delegate = GameMatchManager::instance()->delegate();
  GameMatchManager::instance()->requestMatch(delegate, GameMatchManager::kMatchModelBluetooth, "");
}

inline bool bluetoothMatchOpen() { return BluetoothConnect::instance()->hasSession(); }

}  // namespace gametest
