#pragma once
// GameKitHelper: the game network for the rest of the app. It signs the local
// player in, asks for friends and player details, keeps the player's
// achievements (reports the network did not take wait in
// "CachedAchievements.archive" in the home folder and are sent again at the
// next sign-in; a damaged cache file is moved aside, never written over),
// submits and fetches scores, shows the matchmaker, leaderboard and
// achievement views, takes accepted invitations and owns the current
// two-player match, passing every result to its one delegate
// (GameKitHelperProtocol), which it keeps alive while it is the delegate. The
// network here is platform::GameNetwork; nothing in this class touches a
// socket or waits.

#include <map>
#include <string>
#include <vector>

#include "GameKitHelperProtocol.h"
#include "platform/ClassInfo.h"
#include "platform/GameAchievement.h"
#include "platform/GameMatch.h"
#include "platform/GameNetworkRecords.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class GameKitHelper : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(GameKitHelper)

  // The shared helper, made on first use. Making a second one is an assertion.
  static GameKitHelper* sharedGameKitHelper();
  GameKitHelper();
  ~GameKitHelper() override;

  GameKitHelperProtocol* delegate() const { return delegate_; }
  // Retains the delegate when it is an object; one that is not and goes away
  // stops being the delegate.
  void setDelegate(GameKitHelperProtocol* delegate);

  bool isGameCenterAvailable() const { return available_; }
  platform::GameMatch* currentMatch() const { return currentMatch_.get(); }
  bool matchStarted() const { return matchStarted_; }

  // The achievement cache's file: "CachedAchievements.archive" in the home folder.
  static std::string cachedAchievementsFile();
  // A cache file larger than this is not read (it holds a few small reports).
  static constexpr size_t kMaxCacheBytes = 1u << 20;

  // Signs in; once signed in: takes invitations, sends the cached reports
  // again, then loads the achievements, in that order.
  void authenticateLocalPlayer();
  void getLocalPlayerFriends();
  void getPlayerInfo(const std::vector<std::string>& playerIDs);
  void submitScore(int64_t score, const std::string& category);
  // Scores of `players` when not empty, otherwise of everyone in the player
  // scope; ranks `location` to `location + length - 1`.
  void retrieveScoresForPlayers(const std::vector<std::string>& players, const std::string& category, int location,
                                int length, platform::ScoreQuery::PlayerScope playerScope,
                                platform::ScoreQuery::TimeScope timeScope);
  void retrieveTopTenAllTimeGlobalScores();
  void showLeaderboard();
  void showAchievements();

  // The achievement for `identifier`, made and kept when missing; null when
  // the network is not available.
  platform::GameAchievement* getAchievementByID(const std::string& identifier);
  // Raises the achievement to `percent` and reports it when it was below; a
  // report that fails waits in the cache for the next sign-in.
  void reportAchievementWithID(const std::string& identifier, double percent);
  // Forgets every achievement here and on the network.
  void resetAchievements();
  const std::map<std::string, platform::Ptr<platform::GameAchievement>>& achievements() const { return achievements_; }
  const std::map<std::string, platform::Ptr<platform::GameAchievement>>& cachedAchievements() const {
    return cachedAchievements_;
  }

  // The matchmaker without a view: a found match becomes the current match.
  void findMatchForRequest(int minPlayers, int maxPlayers);
  // With a current match: asks for more players (the stand-in's matches are
  // two-player, so none ever come).
  void addPlayersToMatch(int minPlayers, int maxPlayers);
  void cancelMatchmakingRequest();
  // Shows the matchmaker; `invitationMessage` (may be empty) is its default
  // invitation text.
  void showMatchmakerWithRequest(int minPlayers, int maxPlayers, const std::string& invitationMessage);
  // Shows the matchmaker for an accepted invitation, which already holds its match.
  void showMatchmakerWithInvite(platform::GameMatch* invite);
  void queryMatchmakingActivity();
  void disconnectCurrentMatch();
  void setCurrentMatch(platform::GameMatch* match);
  // Sends to every player of the current match. The stand-in's links deliver
  // every message in order, whatever mode the caller means. False when nothing
  // was sent.
  bool sendDataToAllPlayers(const std::vector<uint8_t>& data);
  const std::string& invitationMessage() const { return invitationMessage_; }
  // What the last operation that can fail reported; empty after a success.
  const std::string& lastError() const { return lastError_; }

 private:
  void onLocalPlayerAuthenticationChanged();
  void invitationArrived(platform::GameMatch* match);
  void matchmakerFound(platform::GameMatch* match);
  void startMatchmaking(bool withView);
  void loadAchievements();
  void reportCachedAchievements();
  void cacheAchievement(platform::GameAchievement* achievement);
  void uncacheAchievement(platform::GameAchievement* achievement);
  void loadCachedAchievements();
  void saveCachedAchievements() const;
  // Keeps the error and logs it; empty clears it.
  void setLastError(const std::string& error);

  GameKitHelperProtocol* delegate_ = nullptr;
  platform::Ptr<platform::Object> delegateObject_;  // keeps an object delegate alive
  bool available_ = false;
  platform::Ptr<platform::GameMatch> currentMatch_;
  bool matchStarted_ = false;
  std::string invitationMessage_;
  std::map<std::string, platform::Ptr<platform::GameAchievement>> achievements_;
  std::map<std::string, platform::Ptr<platform::GameAchievement>> cachedAchievements_;
  // A damaged cache file that could not be moved aside: it is not written over.
  bool keepCacheFile_ = false;
  std::string lastError_;
};
