/*
 * Routes match set-up, outgoing data and incoming events between screens and either the
 * game-network helper or the Bluetooth link, choosing by the model stored at requestMatch. The
 * manager is both the link's receiver and the helper's delegate, and it turns events from either
 * side into calls on its one delegate, with an empty player id for Bluetooth. A raw pointer to the
 * instance lets destroyed delegates clear themselves.
 */
#include "GameMatchManager.h"

#include "BluetoothConnect.h"
#include "GameKitHelper.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(GameMatchManager, platform::Object)

namespace {
// Set in instance() and cleared by the destructor, so forgetDelegate works without creating the
// manager.
GameMatchManager* sharedManager = nullptr;

// A function-local static, so the presenter slot is built on first use whether setAlertPresenter
// or showDisconnectDialog runs first.
GameMatchManager::AlertPresenter& alertPresenter() {
  static GameMatchManager::AlertPresenter presenter;
  return presenter;
}

// Lower-case hex with a space every four bytes: five bytes 01 02 03 04 05 give <01020304 05>, and
// no bytes give <>.
std::string hexDescription(const std::vector<uint8_t>& data) {
  std::string text = "<";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i && i % 4 == 0) text += ' ';
    text += platform::format("%02x", data[i]);
  }
  return text + ">";
}
}  // namespace

GameMatchManagerDelegate::~GameMatchManagerDelegate() { GameMatchManager::forgetDelegate(this); }

GameMatchManager* GameMatchManager::instance() {
  static platform::Ptr<GameMatchManager> manager = [] {
    auto made = platform::makeObject<GameMatchManager>();
    sharedManager = made.get();
    return made;
  }();
  return manager.get();
}

GameMatchManager::~GameMatchManager() {
  BluetoothConnect::forgetDataArriver(this);
  if (sharedManager == this) sharedManager = nullptr;
}

void GameMatchManager::forgetDelegate(GameMatchManagerDelegate* delegate) {
  if (sharedManager && sharedManager->delegate_ == delegate) sharedManager->delegate_ = nullptr;
}

void GameMatchManager::setAlertPresenter(AlertPresenter presenter) { alertPresenter() = std::move(presenter); }

void GameMatchManager::requestMatch(GameMatchManagerDelegate* delegate, int model,
                                    const std::string& invitationMessage) {
  // The delegate and model are kept even for a model no case handles, and later calls route by
  // this stored model.
  delegate_ = delegate;
  matchModel_ = model;
  switch (model) {
    case kMatchModelInvitation:
      setGameKitHelperDelegate();
      break;
    case kMatchModelBluetooth:
      // The receiver is set before startConnect, so every event from the new session, including a
      // cancel, reaches this manager.
      BluetoothConnect::instance()->setDataArriver(this);
      BluetoothConnect::instance()->startConnect();
      break;
    case kMatchModelGameCenter: {
      setGameKitHelperDelegate();
      GameKitHelper* helper = GameKitHelper::sharedGameKitHelper();
      // Asks the matchmaker for exactly two players.
      helper->showMatchmakerWithRequest(2, 2, invitationMessage);
      helper->queryMatchmakingActivity();
      break;
    }
    default:
      break;
  }
}

void GameMatchManager::stopMatch() {
  // A model no case handles stops nothing.
  if (matchModel_ == kMatchModelInvitation || matchModel_ == kMatchModelGameCenter)
    GameKitHelper::sharedGameKitHelper()->disconnectCurrentMatch();
  else if (matchModel_ == kMatchModelBluetooth)
    BluetoothConnect::instance()->closeConnect();
}

void GameMatchManager::setGameKitHelperDelegate() { GameKitHelper::sharedGameKitHelper()->setDelegate(this); }

void GameMatchManager::sendDataToAllPlayers(const std::vector<uint8_t>& data) {
  if (matchModel_ == kMatchModelInvitation || matchModel_ == kMatchModelGameCenter) {
    GameKitHelper* helper = GameKitHelper::sharedGameKitHelper();
    // Without the game network the data is dropped silently; otherwise it is logged in hex after
    // the send, whatever the send returned.
    if (!helper->isGameCenterAvailable()) return;
    helper->sendDataToAllPlayers(data);
    platform::logLine("sendDataToAllPlayers = " + hexDescription(data));
  } else if (matchModel_ == kMatchModelBluetooth) {
    BluetoothConnect::instance()->sendData(data);
  }
}

void GameMatchManager::showDisconnectDialog(int model) {
  // Any other model gets a generic title, such as Disconnected with model 5! for model 5.
  std::string title = model == kMatchModelBluetooth    ? "Bluetooth disconnected!"
                      : model == kMatchModelGameCenter ? "GameCenter disconnected!"
                                                       : platform::format("Disconnected with model %d!", model);
  if (alertPresenter())
    alertPresenter()(title, "OK");
  else
    platform::logLine("Alert: " + title);
}

void GameMatchManager::onDataArrive(const std::vector<uint8_t>& data) {
  platform::logLine(platform::format("onDataArrive data length = %d", static_cast<int>(data.size())));
  // The Bluetooth side has no player id, so the delegate gets an empty one.
  if (delegate_) delegate_->onReceivedData(data, "");
}

void GameMatchManager::onConnected() {
  platform::logLine("onConnected");
  if (delegate_) delegate_->onPlayerConnected("");
}

void GameMatchManager::onDisconnected() {
  // The alert is shown before the delegate hears of the loss.
  showDisconnectDialog(matchModel_);
  if (delegate_) delegate_->onPlayerDisconnected("");
}

void GameMatchManager::onCancelConnect() {
  // A cancelled peer picker reaches the delegate as the same onUserCancleMatch that a dismissed
  // matchmaker gives.
  if (delegate_) delegate_->onUserCancleMatch();
}

void GameMatchManager::onMatchFound(platform::GameMatch* match) {
  // The base class logs first; its passOn does nothing here, so the delegate is called directly.
  GameKitEventLog::onMatchFound(match);
  if (delegate_) delegate_->onMatchFound();
}

void GameMatchManager::onMatchmakingViewDismissed() {
  GameKitEventLog::onMatchmakingViewDismissed();
  if (delegate_) delegate_->onUserCancleMatch();
}

void GameMatchManager::onPlayerConnected(const std::string& playerID) {
  GameKitEventLog::onPlayerConnected(playerID);
  if (delegate_) delegate_->onPlayerConnected(playerID);
}

void GameMatchManager::onPlayerDisconnected(const std::string& playerID) {
  GameKitEventLog::onPlayerDisconnected(playerID);
  showDisconnectDialog(matchModel_);
  if (delegate_) delegate_->onPlayerDisconnected(playerID);
}

void GameMatchManager::onInviteMatch() {
  GameKitEventLog::onInviteMatch();
  if (delegate_) delegate_->onUserInviteMatch();
}

void GameMatchManager::onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID) {
  if (delegate_) delegate_->onReceivedData(data, playerID);
}
