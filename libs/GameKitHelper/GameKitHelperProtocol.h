#pragma once
// The results of the game-network helper, sent to its one delegate on the
// director's thread. Whoever keeps a reference to a delegate registers where
// it keeps it (watch); a delegate that goes away clears every such place, so
// no result reaches it afterwards. Director's thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/GameAchievement.h"
#include "platform/GameMatch.h"
#include "platform/GameNetworkRecords.h"
#include "platform/Ptr.h"

class GameKitHelperProtocol {
 public:
  virtual ~GameKitHelperProtocol();

  // `slot` holds a delegate and is cleared when that delegate goes; unwatch
  // before the slot itself goes.
  static void watch(GameKitHelperProtocol** slot);
  static void unwatch(GameKitHelperProtocol** slot);

  virtual void onLocalPlayerAuthenticationChanged() = 0;
  // The friends' player identifiers.
  virtual void onFriendListReceived(const std::vector<std::string>& friends) = 0;
  // The aliases of the players asked for.
  virtual void onPlayerInfoReceived(const std::vector<std::string>& players) = 0;
  virtual void onScoresSubmitted(bool success) = 0;
  // Empty after a failure.
  virtual void onScoresReceived(const std::vector<platform::GameScore>& scores) = 0;
  virtual void onAchievementReported(platform::GameAchievement* achievement) = 0;
  // Every achievement of the local player, by identifier.
  virtual void onAchievementsLoaded(
      const std::map<std::string, platform::Ptr<platform::GameAchievement>>& achievements) = 0;
  virtual void onResetAchievements(bool success) = 0;
  virtual void onMatchFound(platform::GameMatch* match) = 0;
  virtual void onPlayersAddedToMatch(bool success) = 0;
  virtual void onReceivedMatchmakingActivity(int activity) = 0;
  virtual void onPlayerConnected(const std::string& playerID) = 0;
  virtual void onPlayerDisconnected(const std::string& playerID) = 0;
  virtual void onStartMatch() = 0;
  virtual void onInviteMatch() = 0;
  virtual void onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID) = 0;
  virtual void onMatchmakingViewDismissed() = 0;
  virtual void onMatchmakingViewError() = 0;
  virtual void onLeaderboardViewDismissed() = 0;
  virtual void onAchievementsViewDismissed() = 0;
};
