#pragma once
// GameKitFacade: the local game-network player's name and sign-in for the
// screens. Made on first use, it becomes the game-network helper's delegate,
// logs each result (GameKitEventLog) and passes it on to a delegate of its own.

#include <string>
#include <vector>

#include "GameKitEventLog.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"

class GameKitFacade : public platform::Object, public GameKitEventLog {
 public:
  OBJECT_DECLARE_CLASS(GameKitFacade)

  static GameKitFacade* instance();
  GameKitFacade();
  ~GameKitFacade() override;

  // The signed-in player's alias; empty while signed out.
  std::string playerName() const;
  bool isAuthenticated() const;
  void requestMatch(int minPlayers, int maxPlayers);
  void sendDataToAllPlayers(const std::vector<uint8_t>& data);

  GameKitHelperProtocol* delegate() const { return delegate_; }
  // Not retained; cleared when the delegate goes.
  void setDelegate(GameKitHelperProtocol* delegate) { delegate_ = delegate; }

  void onInviteMatch() override;

 protected:
  void passOn(const std::function<void(GameKitHelperProtocol&)>& call) override;

 private:
  GameKitHelperProtocol* delegate_ = nullptr;  // not retained
};
