/*
 * Logs every game-network helper result and then hands it to passOn, which does nothing in this
 * class. A sign-in also starts a chain of helper requests: the friend list, then those friends'
 * details, then a score submission, each step triggered by the previous result. The lambdas given
 * to passOn capture arguments by reference, so an override must run them before it returns.
 */
#include "GameKitEventLog.h"

#include "GameKitHelper.h"
#include "platform/GameNetwork.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"

namespace {

// Renders a flag for the log as YES or NO.
const char* yesNo(bool value) { return value ? "YES" : "NO"; }

// Joins the items into one parenthesized, comma-separated text, each item in its shownInLog form;
// two items give (a, b) and an empty list gives ().
std::string listDescription(const std::vector<std::string>& items) {
  std::string text = "(";
  for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + platform::shownInLog(items[i]);
  return text + ")";
}

void log(const std::string& line) { platform::logLine(line); }

}  // namespace

void GameKitEventLog::onLocalPlayerAuthenticationChanged() {
  // The state is read from GameNetwork at callback time, not passed in with the event.
  bool signedIn = platform::GameNetwork::shared().isAuthenticated();
  log(platform::format("LocalPlayer isAuthenticated changed to: %s", yesNo(signedIn)));
  // Only a sign-in starts the chain; a sign-out is logged and passed on without any request.
  if (signedIn) GameKitHelper::sharedGameKitHelper()->getLocalPlayerFriends();
  passOn([](GameKitHelperProtocol& d) { d.onLocalPlayerAuthenticationChanged(); });
}

void GameKitEventLog::onFriendListReceived(const std::vector<std::string>& friends) {
  log("onFriendListReceived: " + listDescription(friends));
  // Second step: details are requested for exactly the friends just received, with no check for an
  // empty list.
  GameKitHelper::sharedGameKitHelper()->getPlayerInfo(friends);
  passOn([&](GameKitHelperProtocol& d) { d.onFriendListReceived(friends); });
}

void GameKitEventLog::onPlayerInfoReceived(const std::vector<std::string>& players) {
  log("onPlayerInfoReceived: " + listDescription(players));
  // Final step: each time player details arrive, the fixed score is submitted under Playtime,
  // whatever the details contain.
  GameKitHelper::sharedGameKitHelper()->submitScore(1234, "Playtime");
  passOn([&](GameKitHelperProtocol& d) { d.onPlayerInfoReceived(players); });
}

void GameKitEventLog::onScoresSubmitted(bool success) {
  log(platform::format("onScoresSubmitted: %s", yesNo(success)));
  passOn([&](GameKitHelperProtocol& d) { d.onScoresSubmitted(success); });
}

void GameKitEventLog::onScoresReceived(const std::vector<platform::GameScore>& scores) {
  // Only the number of scores is logged, not their values.
  log(platform::format("onScoresReceived: %zu scores", scores.size()));
  passOn([&](GameKitHelperProtocol& d) { d.onScoresReceived(scores); });
}

void GameKitEventLog::onAchievementReported(platform::GameAchievement* achievement) {
  // A null achievement logs an empty identifier and is still passed on.
  log("onAchievementReported: " + (achievement ? achievement->identifier() : std::string()));
  passOn([&](GameKitHelperProtocol& d) { d.onAchievementReported(achievement); });
}

void GameKitEventLog::onAchievementsLoaded(
    const std::map<std::string, platform::Ptr<platform::GameAchievement>>& achievements) {
  log(platform::format("onLocalPlayerAchievementsLoaded: %zu achievements", achievements.size()));
  passOn([&](GameKitHelperProtocol& d) { d.onAchievementsLoaded(achievements); });
}

void GameKitEventLog::onResetAchievements(bool success) {
  log(platform::format("onResetAchievements: %s", yesNo(success)));
  passOn([&](GameKitHelperProtocol& d) { d.onResetAchievements(success); });
}

void GameKitEventLog::onMatchFound(platform::GameMatch* match) {
  // A null match is logged as (null); otherwise its description goes through shownInLog.
  log("onMatchFound: " + (match ? platform::shownInLog(match->description()) : std::string("(null)")));
  // Logs whether the helper already counts the match as started when it is found.
  log(platform::format("matchStarted = %d", GameKitHelper::sharedGameKitHelper()->matchStarted() ? 1 : 0));
  passOn([&](GameKitHelperProtocol& d) { d.onMatchFound(match); });
}

void GameKitEventLog::onPlayersAddedToMatch(bool success) {
  log(platform::format("onPlayersAddedToMatch: %s", yesNo(success)));
  passOn([&](GameKitHelperProtocol& d) { d.onPlayersAddedToMatch(success); });
}

void GameKitEventLog::onReceivedMatchmakingActivity(int activity) {
  log(platform::format("receivedMatchmakingActivity: %i", activity));
  passOn([&](GameKitHelperProtocol& d) { d.onReceivedMatchmakingActivity(activity); });
}

void GameKitEventLog::onPlayerConnected(const std::string& playerID) {
  log("onPlayerConnected: " + platform::shownInLog(playerID));
  passOn([&](GameKitHelperProtocol& d) { d.onPlayerConnected(playerID); });
}

void GameKitEventLog::onPlayerDisconnected(const std::string& playerID) {
  log("onPlayerDisconnected: " + platform::shownInLog(playerID));
  passOn([&](GameKitHelperProtocol& d) { d.onPlayerDisconnected(playerID); });
}

void GameKitEventLog::onStartMatch() {
  log("onStartMatch");
  passOn([](GameKitHelperProtocol& d) { d.onStartMatch(); });
}

void GameKitEventLog::onInviteMatch() {
  log("onInviteMatch");
  passOn([](GameKitHelperProtocol& d) { d.onInviteMatch(); });
}

void GameKitEventLog::onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID) {
  // Received data is passed on without a log line, unlike every other result here.
  passOn([&](GameKitHelperProtocol& d) { d.onReceivedData(data, playerID); });
}

void GameKitEventLog::onMatchmakingViewDismissed() {
  log("onMatchmakingViewDismissed");
  passOn([](GameKitHelperProtocol& d) { d.onMatchmakingViewDismissed(); });
}

void GameKitEventLog::onMatchmakingViewError() {
  log("onMatchmakingViewError");
  passOn([](GameKitHelperProtocol& d) { d.onMatchmakingViewError(); });
}

void GameKitEventLog::onLeaderboardViewDismissed() {
  log("onLeaderboardViewDismissed");
  passOn([](GameKitHelperProtocol& d) { d.onLeaderboardViewDismissed(); });
}

void GameKitEventLog::onAchievementsViewDismissed() {
  log("onAchievementsViewDismissed");
  passOn([](GameKitHelperProtocol& d) { d.onAchievementsViewDismissed(); });
}
