#pragma once
// GameKitHelper: the game network for the rest of the app. It signs the local
// player in, asks for friends and player details, shows the matchmaker, takes
// accepted invitations and owns the current two-player match, passing every
// result to its one delegate (GameKitHelperProtocol), which it keeps alive
// while it is the delegate. The network here is platform::GameNetwork; nothing
// in this class touches a socket or waits.

#include <string>
#include <vector>

#include "GameKitHelperProtocol.h"
#include "platform/ClassInfo.h"
#include "platform/GameMatch.h"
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

  void authenticateLocalPlayer();
  void getLocalPlayerFriends();
  void getPlayerInfo(const std::vector<std::string>& playerIDs);
  void submitScore(int64_t score, const std::string& category);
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
  // Keeps the error and logs it; empty clears it.
  void setLastError(const std::string& error);

  GameKitHelperProtocol* delegate_ = nullptr;
  platform::Ptr<platform::Object> delegateObject_;  // keeps an object delegate alive
  bool available_ = false;
  platform::Ptr<platform::GameMatch> currentMatch_;
  bool matchStarted_ = false;
  std::string invitationMessage_;
  std::string lastError_;
};
