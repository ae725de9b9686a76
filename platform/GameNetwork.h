#pragma once
// The game network's stand-in. The network is always available; the local
// player is the alias QUORVIN_ALIAS gives, signed in once authenticate() has
// run with it set, and has no friends. Matches are PeerConnections on
// 127.0.0.1 as QUORVIN_PEER says ("listen:PORT" or "connect:PORT"): without it
// the matchmaker reports a cancel at once and nothing listens. A signed-in
// game told to listen waits for invitations: a game that connects while this
// one is not matchmaking invites it, and the invitation is accepted.
// Achievements and leaderboards are kept for each alias by GameNetworkRecords
// in the home folder; the leaderboard and achievement views are simple alerts
// that list them. Every result comes on the director's thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameAchievement.h"
#include "platform/GameMatch.h"
#include "platform/GameNetworkRecords.h"
#include "platform/Ptr.h"
#include "platform/UIAlertView.h"

namespace platform {

class PeerConnection;

class GameNetwork : private UIAlertViewDelegate {
 public:
  // Posted (no object) when the local player's sign-in changes.
  static constexpr const char* kAuthenticationDidChangeNotification = "GKPlayerAuthenticationDidChangeNotificationName";

  struct Matchmaking {
    std::function<void(Ptr<GameMatch>)> found;
    std::function<void()> cancelled;
    std::function<void()> failed;
  };

  static GameNetwork& shared();

  bool isAvailable() const { return true; }
  bool isAuthenticated() const { return authenticated_; }
  // The signed-in player's alias; empty while signed out.
  std::string localPlayerAlias() const { return authenticated_ ? alias_ : std::string(); }

  // Signs in with QUORVIN_ALIAS; `done` hears whether that worked.
  void authenticate(std::function<void(bool signedIn)> done);
  // The local player's friends: always none here.
  void loadFriends(std::function<void(std::vector<std::string>)> done);
  // Recent matchmaking activity: always 0 here.
  void queryActivity(std::function<void(int)> done);

  // The signed-in player's achievements; an error (and nothing) when signed
  // out or unreachable.
  using AchievementsLoaded = std::function<void(std::vector<Ptr<GameAchievement>>, const std::string& error)>;
  void loadAchievements(AchievementsLoaded done);
  // Reports the achievement's percentage and date for the signed-in player;
  // `done` hears the error, empty on success.
  void reportAchievement(Ptr<GameAchievement> achievement, std::function<void(const std::string& error)> done);
  void resetAchievements(std::function<void(const std::string& error)> done);
  // Reports a score of the signed-in player to a leaderboard.
  void reportScore(int64_t value, const std::string& category, std::function<void(const std::string& error)> done);
  using ScoresLoaded = std::function<void(std::vector<GameScore>, const std::string& error)>;
  void loadScores(ScoreQuery query, ScoresLoaded done);

  // The leaderboard and achievement views: an alert listing the records;
  // `closed` runs when the player closes it. Each view shown is recorded.
  void presentLeaderboard(std::function<void()> closed);
  void presentAchievements(std::function<void()> closed);
  const std::vector<std::string>& presentedViews() const { return presentedViews_; }
  // Closes the view shown last, as the player's tap on Done would.
  void closePresentedView();

  // While false, every achievement and score request fails as a network that
  // cannot be reached does (tests).
  void setReachableForTesting(bool reachable) { reachable_ = reachable; }

  // Receives accepted invitations with their match.
  void setInvitationHandler(std::function<void(Ptr<GameMatch>)> handler) { invitation_ = std::move(handler); }
  // Looks for a match as QUORVIN_PEER says; exactly one of the handlers runs
  // unless stopMatchmaking() comes first.
  void startMatchmaking(Matchmaking handlers);
  void stopMatchmaking();
  bool isMatchmaking() const { return matchmaking_; }
  // Gives up the port an idle invitation listener holds, so that a peer
  // session can listen there instead.
  void stopWaitingForInvitations();

  // Back to a fresh, signed-out state with no link (for tests).
  void reset();

 private:
  void openLink(const struct PeerAddress& address);
  void peerArrived();
  void linkFailed();
  // Why a request for the player's records cannot be answered now; empty when it can.
  std::string recordsUnavailable() const;
  void presentView(const std::string& kind, const std::string& title, const std::string& text,
                   std::function<void()> closed);
  void alertViewClickedButtonAtIndex(UIAlertView* alert, int index) override;

  bool authenticated_ = false;
  std::string alias_;
  bool matchmaking_ = false;
  Matchmaking handlers_;
  std::function<void(Ptr<GameMatch>)> invitation_;
  std::shared_ptr<PeerConnection> link_;
  bool reachable_ = true;
  std::vector<std::string> presentedViews_;
  Ptr<UIAlertView> shownView_;
  std::function<void()> viewClosed_;
};

}  // namespace platform
