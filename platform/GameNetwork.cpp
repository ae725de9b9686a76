#include "platform/GameNetwork.h"

#include <cstdlib>

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PeerConnection.h"
#include "platform/TaskQueue.h"

namespace platform {

GameNetwork& GameNetwork::shared() {
  static GameNetwork network;
  return network;
}

void GameNetwork::authenticate(std::function<void(bool)> done) {
  const char* alias = std::getenv("QUORVIN_ALIAS");
  bool signedIn = alias && *alias;
  mainQueue().post([this, signedIn, alias = std::string(signedIn ? alias : ""), done = std::move(done)] {
    bool changed = signedIn != authenticated_;
    authenticated_ = signedIn;
    alias_ = alias;
    if (!signedIn) logLine("GameNetwork: no player signed in (QUORVIN_ALIAS is not set)");
    // A signed-in game told to listen waits for invitations.
    if (signedIn && !link_) {
      if (auto address = peerAddressFromEnvironment(); address && address->role == PeerAddress::Role::Listen)
        openLink(*address);
    }
    if (changed) NotificationCenter::defaultCenter().postNotification(kAuthenticationDidChangeNotification);
    if (done) done(signedIn);
  });
}

void GameNetwork::loadFriends(std::function<void(std::vector<std::string>)> done) {
  mainQueue().post([done = std::move(done)] {
    if (done) done({});
  });
}

void GameNetwork::queryActivity(std::function<void(int)> done) {
  mainQueue().post([done = std::move(done)] {
    if (done) done(0);
  });
}

void GameNetwork::openLink(const PeerAddress& address) {
  link_ =
      PeerConnection::open(address, PeerConnection::kGameNetworkService, localPlayerAlias(),
                           {[this](const std::string&) { peerArrived(); }, nullptr, nullptr, [this] { linkFailed(); }});
}

void GameNetwork::linkFailed() {
  link_.reset();
  if (!matchmaking_) return;
  matchmaking_ = false;
  if (auto failed = std::move(handlers_.failed)) failed();
}

void GameNetwork::peerArrived() {
  auto match = GameMatch::matchWithConnection(std::move(link_));
  if (matchmaking_) {
    matchmaking_ = false;
    if (auto found = std::move(handlers_.found)) found(match);
    return;
  }
  logLine(format("GameNetwork: accepted an invitation from %s", match->playerIDs().front().c_str()));
  if (invitation_) invitation_(match);
}

void GameNetwork::startMatchmaking(Matchmaking handlers) {
  handlers_ = std::move(handlers);
  auto address = peerAddressFromEnvironment();
  if (!address) {
    mainQueue().post([this] {
      if (auto cancelled = std::move(handlers_.cancelled)) cancelled();
    });
    return;
  }
  matchmaking_ = true;
  // An invitation listener already on the port takes the match.
  if (link_ && address->role == PeerAddress::Role::Listen) return;
  openLink(*address);
  if (!link_) mainQueue().post([this] { linkFailed(); });
}

void GameNetwork::stopMatchmaking() {
  if (!matchmaking_) return;
  matchmaking_ = false;
  handlers_ = {};
  // A signed-in listener goes on waiting for invitations.
  auto address = peerAddressFromEnvironment();
  bool inviting = authenticated_ && address && address->role == PeerAddress::Role::Listen;
  if (!inviting || (link_ && link_->isConnected())) link_.reset();
}

void GameNetwork::stopWaitingForInvitations() {
  if (!matchmaking_ && link_ && !link_->isConnected()) link_.reset();
}

void GameNetwork::reset() {
  link_.reset();
  matchmaking_ = false;
  handlers_ = {};
  invitation_ = nullptr;
  authenticated_ = false;
  alias_.clear();
}

}  // namespace platform
