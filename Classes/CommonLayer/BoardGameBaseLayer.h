#pragma once
// BoardGameBaseLayer: the base of the common screens (main menu, help screen
// and the other shared screens). Each of them becomes the match manager's
// delegate when it is made (and stops being it when it goes), and gets the
// common reaction to match events: a match the user started by accepting an
// invitation leads, when it is found, to the game's seat set-up screen in play
// mode 4; a cancelled or lost match is stopped.
//
// It also holds what those screens share: the user-defaults keys formed with
// the executable name, and the seat set-up screen found by class name.

#include <cstdint>
#include <string>

#include "CCLayer.h"
#include "GameMatchManagerDelegate.h"
#include "platform/Value.h"

class CCScene;

class BoardGameBaseLayer : public CCLayer, public GameMatchManagerDelegate {
 public:
  OBJECT_DECLARE_CLASS(BoardGameBaseLayer)

  static constexpr const char* kPlayerModalKey = "KEY_PLAYER_MODAL";
  static constexpr int16_t kInvitationMode = 4;

  // An empty scene; every screen provides its own.
  static platform::Ptr<CCScene> scene();

  // Becomes the match manager's delegate.
  bool init() override;
  // Lets the match manager take the game network's events.
  void onEnterTransitionDidFinish() override;

  // --- Match events.
  void onUserInviteMatch() override;
  void onMatchFound() override;
  void onUserCancleMatch() override;
  void onPlayerConnected(const std::string& playerID) override;
  void onPlayerDisconnected(const std::string& playerID) override;
  void onReceivedData(const platform::Value::Data& data, const std::string& playerID) override;

  bool isInvitationFromOtherPlayer() const { return isInvitationFromOtherPlayer_; }

  // --- Shared by the common screens.

  // `format` with "%@" replaced by the executable name ("%@Setting" ->
  // "QuorvinSetting").
  static std::string executableKey(const std::string& format);
  // The name the seat set-up class is formed with: the executable name, or
  // the value stored under "%@Name" when there is one.
  static std::string selectedGameName();
  // A new scene of the screen kit holding a new layer of the class
  // "%@SettingLayer" formed with `gameName`. A class that is not registered
  // as a layer, or cannot be made, is the assertion
  // "GameMainLayer#%@ %@ is not respond to selector %@" naming `method`.
  static platform::Ptr<CCScene> settingScene(const std::string& gameName, const std::string& method);
  // The same for a layer class named in full, with the selector named in
  // the assertion.
  static platform::Ptr<CCScene> sceneOfLayerClass(const std::string& className, const std::string& method,
                                                  const std::string& selector);
  // The registered layer class of that name, or the same assertion.
  static const platform::ClassInfo* requireLayerClass(const std::string& className, const std::string& method,
                                                      const std::string& selector);
  // A new scene of the screen kit holding `layer`; null, logged with
  // `what`, when there is no layer.
  static platform::Ptr<CCScene> sceneWithLayer(CCLayer* layer, const std::string& what);
  // Stores a play mode under "KEY_PLAYER_MODAL" as a 16-bit value.
  static void storePlayMode(int16_t mode);

 protected:
  ~BoardGameBaseLayer() override = default;

 private:
  bool isInvitationFromOtherPlayer_ = false;
};
