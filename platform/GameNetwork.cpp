/*
 * Implements the game-network singleton: sign-in from QUORVIN_ALIAS, achievement and score
 * requests answered from GameNetworkRecords keyed by alias, alert-based views, and matches over a
 * PeerConnection. Requests post their work to the main queue, so every callback runs there and
 * checks recordsUnavailable() at that later time. The link_ field serves both invitation listening
 * and matchmaking: openLink sets it with handlers that call peerArrived or linkFailed. peerArrived
 * hands the link to a new GameMatch, which goes to the found handler while matchmaking_ is set and
 * to the invitation handler otherwise.
 */
#include "platform/GameNetwork.h"

#include <cstdlib>

#include "platform/LocalNotifications.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/NotificationCenter.h"
#include "platform/PeerConnection.h"
#include "platform/TaskQueue.h"

namespace platform {

// A function-local static, made on the first call and kept for the life of the process.
GameNetwork& GameNetwork::shared() {
  static GameNetwork network;
  return network;
}

void GameNetwork::authenticate(std::function<void(bool)> done) {
  // The variable is read at call time and copied into a std::string for the posted task; a missing
  // or empty value means signed out.
  const char* alias = std::getenv("QUORVIN_ALIAS");
  bool signedIn = alias && *alias;
  mainQueue().post([this, signedIn, alias = std::string(signedIn ? alias : ""), done = std::move(done)] {
    // The notification goes out only when signed-in flips, so authenticating again in the same
    // state posts nothing.
    bool changed = signedIn != authenticated_;
    authenticated_ = signedIn;
    alias_ = alias;
    if (!signedIn) logLine("GameNetwork: no player signed in (QUORVIN_ALIAS is not set)");
    // A signed-in game told to listen waits for invitations.
    if (signedIn && !link_) {
      // Only a listen address opens a link here; a connect address waits for startMatchmaking.
      if (auto address = peerAddressFromEnvironment(); address && address->role == PeerAddress::Role::Listen)
        openLink(*address);
    }
    // Posted after alias_ and the link are updated, so observers see the new state.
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

std::string GameNetwork::recordsUnavailable() const {
  // Unreachability is checked first, so it is the error reported when the player is also signed
  // out.
  if (!reachable_) return "the game network cannot be reached";
  if (!authenticated_) return "the local player is not signed in";
  return {};
}

void GameNetwork::loadAchievements(AchievementsLoaded done) {
  mainQueue().post([this, done = std::move(done)] {
    std::vector<Ptr<GameAchievement>> loaded;
    const std::string error = recordsUnavailable();
    if (error.empty()) {
      for (const AchievementRecord& record :
           GameNetworkRecords(GameNetworkRecords::defaultPath()).achievements(alias_)) {
        Ptr<GameAchievement> achievement = GameAchievement::achievementWithIdentifier(record.identifier);
        achievement->setPercentComplete(record.percentComplete);
        achievement->setLastReportedDate(record.lastReportedDate);
        loaded.push_back(std::move(achievement));
      }
    }
    // On error, `done` gets an empty list together with the message.
    if (done) done(std::move(loaded), error);
  });
}

void GameNetwork::reportAchievement(Ptr<GameAchievement> achievement, std::function<void(const std::string&)> done) {
  mainQueue().post([this, achievement, done = std::move(done)] {
    std::string error = recordsUnavailable();
    // The captured Ptr keeps the achievement alive until the task runs, and its values are read
    // then, not at call time.
    if (error.empty() && !GameNetworkRecords(GameNetworkRecords::defaultPath())
                              .reportAchievement(alias_, {achievement->identifier(), achievement->percentComplete(),
                                                          achievement->lastReportedDate()}))
      error = "the game network could not keep the report";
    if (done) done(error);
  });
}

void GameNetwork::resetAchievements(std::function<void(const std::string&)> done) {
  mainQueue().post([this, done = std::move(done)] {
    std::string error = recordsUnavailable();
    if (error.empty() && !GameNetworkRecords(GameNetworkRecords::defaultPath()).resetAchievements(alias_))
      error = "the game network could not reset the achievements";
    if (done) done(error);
  });
}

void GameNetwork::reportScore(int64_t value, const std::string& category,
                              std::function<void(const std::string&)> done) {
  mainQueue().post([this, value, category, done = std::move(done)] {
    std::string error = recordsUnavailable();
    // The score goes in with rank 0 and the current date; the records keep it only if it beats the
    // player's stored one.
    if (error.empty() && !GameNetworkRecords(GameNetworkRecords::defaultPath())
                              .reportScore({alias_, category, value, 0, LocalNotifications::now()}))
      error = "the game network could not keep the score";
    if (done) done(error);
  });
}

void GameNetwork::loadScores(ScoreQuery query, ScoresLoaded done) {
  mainQueue().post([this, query = std::move(query), done = std::move(done)]() mutable {
    std::vector<GameScore> scores;
    const std::string error = recordsUnavailable();
    if (error.empty()) {
      // The stand-in's players have no friends: a friends-only board holds the
      // local player alone.
      if (query.playerIDs.empty() && query.playerScope == ScoreQuery::PlayerScope::FriendsOnly)
        query.playerIDs = {alias_};
      // The current date is taken when the task runs, and the records filter by age against it.
      scores = GameNetworkRecords(GameNetworkRecords::defaultPath()).scores(query, LocalNotifications::now());
    }
    if (done) done(std::move(scores), error);
  });
}

void GameNetwork::presentLeaderboard(std::function<void()> closed) {
  std::string text;
  // Unlike the requests above, the views are built and shown at once, not posted.
  if (std::string error = recordsUnavailable(); !error.empty()) {
    text = error;
  } else {
    ScoreQuery everyone;
    // The top ten across all categories, e.g. a line "1. classic alice 1200".
    everyone.length = 10;
    for (const GameScore& score :
         GameNetworkRecords(GameNetworkRecords::defaultPath()).scores(everyone, LocalNotifications::now()))
      text += format("%d. %s %s %lld\n", score.rank, score.category.c_str(), score.playerID.c_str(),
                     static_cast<long long>(score.value));
    if (text.empty()) text = "No scores yet.";
  }
  presentView("leaderboard", "Leaderboard", text, std::move(closed));
}

void GameNetwork::presentAchievements(std::function<void()> closed) {
  std::string text;
  if (std::string error = recordsUnavailable(); !error.empty()) {
    text = error;
  } else {
    for (const AchievementRecord& record : GameNetworkRecords(GameNetworkRecords::defaultPath()).achievements(alias_))
      text += format("%s %.0f%%\n", record.identifier.c_str(), record.percentComplete);
    if (text.empty()) text = "No achievements yet.";
  }
  presentView("achievements", "Achievements", text, std::move(closed));
}

void GameNetwork::presentView(const std::string& kind, const std::string& title, const std::string& text,
                              std::function<void()> closed) {
  // One view at a time, as the platform presents them modally.
  if (shownView_) closePresentedView();
  // Every kind shown is appended, so the list grows until reset().
  presentedViews_.push_back(kind);
  viewClosed_ = std::move(closed);
  // The network is the alert's delegate, so the Done button comes back through
  // alertViewClickedButtonAtIndex.
  shownView_ = UIAlertView::alertWithTitle(title, text, this, std::string("Done"));
  shownView_->show();
}

void GameNetwork::closePresentedView() {
  if (shownView_) shownView_->dismissWithClickedButtonIndex(0);
}

void GameNetwork::alertViewClickedButtonAtIndex(UIAlertView* alert, int) {
  // A click from a view other than the one shown now is ignored.
  if (alert != shownView_.get()) return;
  shownView_.reset();
  // The callback is moved out before it runs, so a handler that presents another view keeps that
  // view's new callback.
  if (auto closed = std::move(viewClosed_)) closed();
}

void GameNetwork::openLink(const PeerAddress& address) {
  // The first handler reports the peer's arrival and the fourth reports failure; both capture
  // this, and the singleton lives until the process exits.
  link_ =
      PeerConnection::open(address, PeerConnection::kGameNetworkService, localPlayerAlias(),
                           {[this](const std::string&) { peerArrived(); }, nullptr, nullptr, [this] { linkFailed(); }});
}

void GameNetwork::linkFailed() {
  // If the link fails while nothing is matchmaking (an idle listener), it is dropped and nothing
  // is reported.
  link_.reset();
  if (!matchmaking_) return;
  matchmaking_ = false;
  // The handler is moved out, so it runs at most once.
  if (auto failed = std::move(handlers_.failed)) failed();
}

void GameNetwork::peerArrived() {
  // The link moves into the match, which leaves link_ empty for a later openLink.
  auto match = GameMatch::matchWithConnection(std::move(link_));
  if (matchmaking_) {
    matchmaking_ = false;
    if (auto found = std::move(handlers_.found)) found(match);
    return;
  }
  // Otherwise the arrival is an invitation; with no handler set, the match is released, and its
  // destructor closes the link.
  logLine(format("GameNetwork: accepted an invitation from %s", shownInLog(match->playerIDs().front()).c_str()));
  if (invitation_) invitation_(match);
}

void GameNetwork::startMatchmaking(Matchmaking handlers) {
  handlers_ = std::move(handlers);
  auto address = peerAddressFromEnvironment();
  if (!address) {
    // The cancel is reported on a later turn, like every other result, never from inside this
    // call.
    mainQueue().post([this] {
      if (auto cancelled = std::move(handlers_.cancelled)) cancelled();
    });
    return;
  }
  matchmaking_ = true;
  // An invitation listener already on the port takes the match.
  if (link_ && address->role == PeerAddress::Role::Listen) return;
  openLink(*address);
  // A link that could not be opened is reported as a failure on the next turn of the queue.
  if (!link_) mainQueue().post([this] { linkFailed(); });
}

void GameNetwork::stopMatchmaking() {
  if (!matchmaking_) return;
  matchmaking_ = false;
  handlers_ = {};
  // A signed-in listener goes on waiting for invitations.
  auto address = peerAddressFromEnvironment();
  // A signed-in listener keeps its idle link; any other link, and any link already connected, is
  // dropped.
  bool inviting = authenticated_ && address && address->role == PeerAddress::Role::Listen;
  if (!inviting || (link_ && link_->isConnected())) link_.reset();
}

void GameNetwork::stopWaitingForInvitations() {
  // Only an idle, unconnected link outside matchmaking is released.
  if (!matchmaking_ && link_ && !link_->isConnected()) link_.reset();
}

void GameNetwork::reset() {
  link_.reset();
  matchmaking_ = false;
  handlers_ = {};
  invitation_ = nullptr;
  authenticated_ = false;
  alias_.clear();
  reachable_ = true;
  presentedViews_.clear();
  // The shown view's delegate is forgotten before the view is dropped.
  if (shownView_) UIAlertView::forgetDelegate(this);
  shownView_.reset();
  viewClosed_ = nullptr;
}

}  // namespace platform
