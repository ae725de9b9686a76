#include "GameKitHelper.h"

#include "platform/Assert.h"
#include "platform/GameNetwork.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/TaskQueue.h"

OBJECT_DEFINE_CLASS(GameKitHelper, platform::Object)

namespace {
GameKitHelper* sharedHelper = nullptr;
platform::GameNetwork& network() { return platform::GameNetwork::shared(); }

// Hands a result that arrived later to whoever is the delegate by then.
void tellDelegate(const std::function<void(GameKitHelperProtocol&)>& call) {
  if (sharedHelper && sharedHelper->delegate()) call(*sharedHelper->delegate());
}
}  // namespace

GameKitHelper* GameKitHelper::sharedGameKitHelper() {
  static platform::Ptr<GameKitHelper> helper = platform::makeObject<GameKitHelper>();
  return helper.get();
}

GameKitHelper::GameKitHelper() {
  PLATFORM_ASSERT(sharedHelper == nullptr, "Attempted to allocate a second instance of the singleton: GameKitHelper");
  sharedHelper = this;
  GameKitHelperProtocol::watch(&delegate_);
  available_ = network().isAvailable();
  platform::logLine(platform::format("GameCenter available = %s", available_ ? "YES" : "NO"));
  if (available_)
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::GameNetwork::kAuthenticationDidChangeNotification,
        [this](const platform::Notification&) { onLocalPlayerAuthenticationChanged(); });
}

GameKitHelper::~GameKitHelper() {
  platform::logLine(platform::format("dealloc %s", description().c_str()));
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  disconnectCurrentMatch();
  GameKitHelperProtocol::unwatch(&delegate_);
  sharedHelper = nullptr;
}

void GameKitHelper::setDelegate(GameKitHelperProtocol* delegate) {
  delegate_ = delegate;
  delegateObject_ = dynamic_cast<platform::Object*>(delegate);
}

void GameKitHelper::onLocalPlayerAuthenticationChanged() {
  if (delegate_) delegate_->onLocalPlayerAuthenticationChanged();
}

void GameKitHelper::authenticateLocalPlayer() {
  if (!available_ || network().isAuthenticated()) return;
  network().authenticate([](bool signedIn) {
    if (!signedIn) return;
    network().setInvitationHandler([](platform::Ptr<platform::GameMatch> match) {
      if (sharedHelper) sharedHelper->invitationArrived(match.get());
    });
  });
}

void GameKitHelper::invitationArrived(platform::GameMatch* match) {
  platform::Ptr<platform::GameMatch> keep(match);
  disconnectCurrentMatch();
  network().stopMatchmaking();
  if (delegate_) delegate_->onInviteMatch();
  showMatchmakerWithInvite(match);
}

void GameKitHelper::getLocalPlayerFriends() {
  if (!available_ || !network().isAuthenticated()) return;
  network().loadFriends([](std::vector<std::string> friends) {
    tellDelegate([&](GameKitHelperProtocol& d) { d.onFriendListReceived(friends); });
  });
}

void GameKitHelper::getPlayerInfo(const std::vector<std::string>& playerIDs) {
  if (!available_ || playerIDs.empty()) return;
  // Every player the stand-in knows is named by its alias.
  platform::mainQueue().post(
      [playerIDs] { tellDelegate([&](GameKitHelperProtocol& d) { d.onPlayerInfoReceived(playerIDs); }); });
}

void GameKitHelper::submitScore(int64_t, const std::string&) {
  if (!available_) return;
  platform::mainQueue().post([] { tellDelegate([&](GameKitHelperProtocol& d) { d.onScoresSubmitted(true); }); });
}

void GameKitHelper::showMatchmakerWithRequest(int, int, const std::string& invitationMessage) {
  invitationMessage_ = invitationMessage;
  network().startMatchmaking({
      [](platform::Ptr<platform::GameMatch> match) {
        if (sharedHelper) sharedHelper->matchmakerFound(match.get());
      },
      [] { tellDelegate([&](GameKitHelperProtocol& d) { d.onMatchmakingViewDismissed(); }); },
      [] {
        if (!sharedHelper) return;
        sharedHelper->setLastError("the matchmaker found no other game");
        if (sharedHelper->delegate_) sharedHelper->delegate_->onMatchmakingViewError();
      },
  });
}

void GameKitHelper::showMatchmakerWithInvite(platform::GameMatch* invite) {
  platform::Ptr<platform::GameMatch> match(invite);
  platform::mainQueue().post([match] {
    if (sharedHelper) sharedHelper->matchmakerFound(match.get());
  });
}

void GameKitHelper::matchmakerFound(platform::GameMatch* match) {
  setCurrentMatch(match);
  if (delegate_) delegate_->onMatchFound(match);
}

void GameKitHelper::queryMatchmakingActivity() {
  if (!available_) return;
  network().queryActivity(
      [](int activity) { tellDelegate([&](GameKitHelperProtocol& d) { d.onReceivedMatchmakingActivity(activity); }); });
}

void GameKitHelper::disconnectCurrentMatch() {
  if (!currentMatch_) return;
  currentMatch_->setDelegate({});
  currentMatch_->disconnect();
  currentMatch_.reset();
}

void GameKitHelper::setCurrentMatch(platform::GameMatch* match) {
  if (match == currentMatch_.get()) return;
  platform::Ptr<platform::GameMatch> keep(match);
  disconnectCurrentMatch();
  currentMatch_ = keep;
  if (!match) return;
  match->setDelegate({
      [this](const std::string& playerID, int state) {
        if (state == platform::GameMatch::kPlayerStateConnected) {
          if (delegate_) delegate_->onPlayerConnected(playerID);
        } else if (state == platform::GameMatch::kPlayerStateDisconnected) {
          if (delegate_) delegate_->onPlayerDisconnected(playerID);
        }
        if (!matchStarted_ && currentMatch_ && currentMatch_->expectedPlayerCount() == 0) {
          matchStarted_ = true;
          if (delegate_) delegate_->onStartMatch();
        }
      },
      [this](const std::vector<uint8_t>& data, const std::string& playerID) {
        if (delegate_) delegate_->onReceivedData(data, playerID);
      },
  });
}

bool GameKitHelper::sendDataToAllPlayers(const std::vector<uint8_t>& data) {
  if (!available_) return false;
  bool sent = currentMatch_ && currentMatch_->sendDataToAllPlayers(data);
  setLastError(sent ? "" : "the message was not sent: no match, or more than 4 KiB");
  return sent;
}

void GameKitHelper::setLastError(const std::string& error) {
  lastError_ = error;
  if (!error.empty()) platform::logLine("GameKitHelper ERROR: " + error);
}
