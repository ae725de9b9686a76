/*
 * Makes the one facade on first use and registers it as the helper's delegate. Each helper result
 * therefore goes through GameKitEventLog's logging and sign-in chain and then, through passOn, to
 * this facade's own delegate. The player name and sign-in state are read directly from
 * GameNetwork.
 */
#include "GameKitFacade.h"

#include "GameKitHelper.h"
#include "platform/GameNetwork.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(GameKitFacade, platform::Object)

GameKitFacade* GameKitFacade::instance() {
  static platform::Ptr<GameKitFacade> facade = [] {
    auto made = platform::makeObject<GameKitFacade>();
    GameKitHelper::sharedGameKitHelper()->setDelegate(made.get());
    return made;
  }();
  return facade.get();
}

// watch and unwatch bracket the facade's lifetime around the address of delegate_.
GameKitFacade::GameKitFacade() { GameKitHelperProtocol::watch(&delegate_); }

GameKitFacade::~GameKitFacade() { GameKitHelperProtocol::unwatch(&delegate_); }

std::string GameKitFacade::playerName() const { return platform::GameNetwork::shared().localPlayerAlias(); }

bool GameKitFacade::isAuthenticated() const { return platform::GameNetwork::shared().isAuthenticated(); }

void GameKitFacade::requestMatch(int minPlayers, int maxPlayers) {
  GameKitHelper* helper = GameKitHelper::sharedGameKitHelper();
  helper->showMatchmakerWithRequest(minPlayers, maxPlayers, "");
  helper->queryMatchmakingActivity();
}

void GameKitFacade::sendDataToAllPlayers(const std::vector<uint8_t>& data) {
  GameKitHelper* helper = GameKitHelper::sharedGameKitHelper();
  // Without the game network the data is dropped silently; only a send that fails writes the
  // helper's last error.
  if (helper->isGameCenterAvailable() && !helper->sendDataToAllPlayers(data))
    platform::logLine("GameKitFacade ERROR: " + helper->lastError());
}

// Replaces the logged version entirely: an invitation writes only a separator line and is not
// passed on to the delegate.
void GameKitFacade::onInviteMatch() { platform::logLine("===="); }

void GameKitFacade::passOn(const std::function<void(GameKitHelperProtocol&)>& call) {
  // Without a delegate, a result ends after logging.
  if (delegate_) call(*delegate_);
}
