#include "platform/GameMatch.h"

#include "platform/Log.h"
#include "platform/PeerConnection.h"
#include "platform/TaskQueue.h"

namespace platform {

OBJECT_DEFINE_CLASS(GameMatch, Object)

GameMatch::~GameMatch() { disconnect(); }

Ptr<GameMatch> GameMatch::matchWithConnection(std::shared_ptr<PeerConnection> link) {
  auto match = makeObject<GameMatch>();
  if (!link) return match;
  match->playerIDs_ = {link->peerName()};
  // The handlers hold the match without retaining it: the match closes the
  // link (and so silences them) before it goes.
  GameMatch* raw = match.get();
  link->setHandlers({
      nullptr,
      [raw](std::vector<uint8_t> frame) { raw->tellReceived(frame); },
      [raw] {
        Ptr<GameMatch> keep(raw);
        raw->link_.reset();
        raw->tellPlayerState(kPlayerStateDisconnected);
      },
      nullptr,
  });
  match->link_ = std::move(link);
  return match;
}

void GameMatch::setDelegate(Delegate delegate) {
  delegate_ = std::move(delegate);
  // The peer's arrival is told to the first delegate, after whatever the
  // delegate's owner does on taking the match.
  if (connectReported_ || !link_ || !delegate_.playerStateChanged) return;
  connectReported_ = true;
  mainQueue().post([match = Ptr<GameMatch>(this)] {
    if (!match->link_) return;
    match->expected_ = 0;
    match->tellPlayerState(kPlayerStateConnected);
  });
}

// The delegate's handlers are called through copies: a handler that replaces
// or clears the delegate (a match stopped on hearing its peer leave) must not
// destroy the handler while it runs.
void GameMatch::tellPlayerState(int state) {
  if (auto handler = delegate_.playerStateChanged) handler(playerIDs_.front(), state);
}

void GameMatch::tellReceived(const std::vector<uint8_t>& data) {
  if (auto handler = delegate_.receivedData) handler(data, playerIDs_.front());
}

bool GameMatch::sendDataToAllPlayers(const std::vector<uint8_t>& data) { return link_ && link_->send(data); }

void GameMatch::disconnect() {
  if (auto link = std::move(link_)) link->close();
}

std::string GameMatch::description() const {
  return format("<GameMatch = %p players: %s>", static_cast<const void*>(this),
                playerIDs_.empty() ? "" : playerIDs_.front().c_str());
}

}  // namespace platform
