#pragma once
// BluetoothConnect: the link with one nearby device. Here the peer picker is
// a platform::PeerConnection on 127.0.0.1 that listens or connects as
// QUORVIN_PEER says; without it the picker is cancelled at once and nothing
// listens. Messages, connection, loss and cancellation go to one receiver.

#include <cstdint>
#include <memory>
#include <vector>

#include "DataArriver.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"

namespace platform {
class PeerConnection;
}

class BluetoothConnect : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(BluetoothConnect)
  static constexpr const char* kCancelConnectNotification = "NOTI_ON_CANCLE_CONNECT";

  static BluetoothConnect* instance();
  ~BluetoothConnect() override;

  // Drops any old session, then opens the peer picker.
  void startConnect();
  // Sends to the peer; nothing without a session.
  void sendData(const std::vector<uint8_t>& data);
  // Drops the session and clears the receiver.
  void closeConnect();
  void onCloseConnect() { closeConnect(); }

  DataArriver* dataArriver() const { return dataArriver_; }
  // Not retained.
  void setDataArriver(DataArriver* arriver) { dataArriver_ = arriver; }
  // A receiver that is going away stops being the receiver.
  static void forgetDataArriver(DataArriver* arriver);

  bool hasSession() const { return session_ != nullptr; }
  bool isPicking() const { return picking_; }

 private:
  void pickerCancelled();
  void peerConnected();
  void peerDisconnected();

  std::shared_ptr<platform::PeerConnection> session_;
  bool picking_ = false;
  DataArriver* dataArriver_ = nullptr;  // not retained
};
