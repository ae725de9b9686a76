#pragma once
// What the match manager and the game-network facade both do with the
// helper's results: log each one and run the sign-in chain (friends, then
// their details, then a score). Each result is then handed to passOn, which a
// subclass fills in; a subclass that reacts to a result overrides it and
// calls this class first.

#include <functional>

#include "GameKitHelperProtocol.h"

class GameKitEventLog : public GameKitHelperProtocol {
 public:
  void onLocalPlayerAuthenticationChanged() override;
  void onFriendListReceived(const std::vector<std::string>& friends) override;
  void onPlayerInfoReceived(const std::vector<std::string>& players) override;
  void onScoresSubmitted(bool success) override;
  void onScoresReceived(const std::vector<platform::GameScore>& scores) override;
  void onAchievementReported(platform::GameAchievement* achievement) override;
  void onAchievementsLoaded(
      const std::map<std::string, platform::Ptr<platform::GameAchievement>>& achievements) override;
  void onResetAchievements(bool success) override;
  void onMatchFound(platform::GameMatch* match) override;
  void onPlayersAddedToMatch(bool success) override;
  void onReceivedMatchmakingActivity(int activity) override;
  void onPlayerConnected(const std::string& playerID) override;
  void onPlayerDisconnected(const std::string& playerID) override;
  void onStartMatch() override;
  void onInviteMatch() override;
  void onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID) override;
  void onMatchmakingViewDismissed() override;
  void onMatchmakingViewError() override;
  void onLeaderboardViewDismissed() override;
  void onAchievementsViewDismissed() override;

 protected:
  virtual void passOn(const std::function<void(GameKitHelperProtocol&)>&) {}
};
