#pragma once
// GameMatchManager: the one object through which screens reach the other
// device, over the game network (models 0: an accepted invitation, 2: the
// matchmaker) or the Bluetooth peer link (model 1). Every match event goes to
// its one delegate; a lost peer first shows the disconnect alert.

#include <functional>
#include <string>
#include <vector>

#include "DataArriver.h"
#include "GameKitEventLog.h"
#include "GameMatchManagerDelegate.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"

class GameMatchManager : public platform::Object, public DataArriver, public GameKitEventLog {
 public:
  OBJECT_DECLARE_CLASS(GameMatchManager)
  enum MatchModel { kMatchModelInvitation = 0, kMatchModelBluetooth = 1, kMatchModelGameCenter = 2 };
  // Shows an alert with a title and one button that only closes it.
  using AlertPresenter = std::function<void(const std::string& title, const std::string& button)>;

  static GameMatchManager* instance();
  ~GameMatchManager() override;

  void requestMatch(GameMatchManagerDelegate* delegate, int model, const std::string& invitationMessage);
  void stopMatch();
  void setGameKitHelperDelegate();
  void sendDataToAllPlayers(const std::vector<uint8_t>& data);
  void showDisconnectDialog(int model);

  int matchModel() const { return matchModel_; }
  GameMatchManagerDelegate* delegate() const { return delegate_; }
  // Not retained; null stops all forwarding.
  void setDelegate(GameMatchManagerDelegate* delegate) { delegate_ = delegate; }
  // A delegate that is going away stops being the delegate.
  static void forgetDelegate(GameMatchManagerDelegate* delegate);
  // Where the disconnect alert goes; the app shell installs its alert view.
  // Null logs the alert.
  static void setAlertPresenter(AlertPresenter presenter);

  // From the Bluetooth link.
  void onDataArrive(const std::vector<uint8_t>& data) override;
  void onConnected() override;
  void onDisconnected() override;
  void onCancelConnect() override;

  // From the game-network helper (logged by GameKitEventLog first).
  void onMatchFound(platform::GameMatch* match) override;
  void onMatchmakingViewDismissed() override;
  void onPlayerConnected(const std::string& playerID) override;
  void onPlayerDisconnected(const std::string& playerID) override;
  void onInviteMatch() override;
  void onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID) override;

 private:
  int matchModel_ = 0;
  GameMatchManagerDelegate* delegate_ = nullptr;  // not retained
};
