/*
 * Keeps one link object alive through a static Ptr and tracks it through a raw pointer.
 * startConnect opens a PeerConnection from the environment's address, and its callbacks feed the
 * receiver slot. Without an address or session, a cancel is posted to the main queue instead.
 * picking_ tracks whether a picker is open, so that a cancel is handled at most once per
 * startConnect and is ignored after a connection. On a loss, the receiver is told first and the
 * session and receiver are then cleared.
 */
#include "BluetoothConnect.h"

#include "platform/GameNetwork.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PeerConnection.h"
#include "platform/Ptr.h"
#include "platform/TaskQueue.h"

OBJECT_DEFINE_CLASS(BluetoothConnect, platform::Object)

namespace {
// Set when instance() makes the link and cleared by its destructor, so forgetDataArriver can check
// the link without creating it.
BluetoothConnect* sharedLink = nullptr;
}

DataArriver::~DataArriver() { BluetoothConnect::forgetDataArriver(this); }

BluetoothConnect* BluetoothConnect::instance() {
  static platform::Ptr<BluetoothConnect> link = [] {
    auto made = platform::makeObject<BluetoothConnect>();
    sharedLink = made.get();
    return made;
  }();
  return link.get();
}

BluetoothConnect::~BluetoothConnect() {
  closeConnect();
  if (sharedLink == this) sharedLink = nullptr;
}

void BluetoothConnect::forgetDataArriver(DataArriver* arriver) {
  // Clears only when the departing receiver is the current one; a receiver installed since then
  // stays.
  if (sharedLink && sharedLink->dataArriver_ == arriver) sharedLink->dataArriver_ = nullptr;
}

void BluetoothConnect::startConnect() {
  session_.reset();
  picking_ = true;
  auto address = platform::peerAddressFromEnvironment();
  if (address) {
    // A signed-in game waiting for invitations on the same port makes way.
    if (address->role == platform::PeerAddress::Role::Listen)
      platform::GameNetwork::shared().stopWaitingForInvitations();
    // The four callbacks, in order, report a connection, hand data to whatever receiver is current
    // when it arrives, report a loss and report a cancel.
    session_ = platform::PeerConnection::open(*address, platform::PeerConnection::kPeerSessionService, "",
                                              {[this](const std::string&) { peerConnected(); },
                                               [this](std::vector<uint8_t> data) {
                                                 if (dataArriver_) dataArriver_->onDataArrive(data);
                                               },
                                               [this] { peerDisconnected(); }, [this] { pickerCancelled(); }});
  }
  // No peer to pick: the picker is cancelled, as a user would.
  if (!session_)
    platform::mainQueue().post([link = platform::Ptr<BluetoothConnect>(this)] { link->pickerCancelled(); });
}

void BluetoothConnect::pickerCancelled() {
  // A second cancel, or one after peerConnected cleared picking_, does nothing.
  if (!picking_) return;
  picking_ = false;
  session_.reset();
  if (dataArriver_) dataArriver_->onCancelConnect();
  platform::NotificationCenter::defaultCenter().postNotification(kCancelConnectNotification, this);
}

void BluetoothConnect::peerConnected() {
  picking_ = false;
  if (dataArriver_) dataArriver_->onConnected();
}

void BluetoothConnect::peerDisconnected() {
  // The receiver hears of the loss before closeConnect clears the receiver slot.
  if (dataArriver_) dataArriver_->onDisconnected();
  onCloseConnect();
}

void BluetoothConnect::sendData(const std::vector<uint8_t>& data) {
  // Data is dropped silently unless a session exists and reports itself connected.
  if (session_ && session_->isConnected()) session_->send(data);
}

void BluetoothConnect::closeConnect() {
  picking_ = false;
  session_.reset();
  dataArriver_ = nullptr;
}
