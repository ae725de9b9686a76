#pragma once
// GameSettingLayer: the set-up screen of a two-seat game. The players name the
// two seats and choose colours, level and match length; in the network play
// modes (2 Bluetooth, 3 game network, 4 an accepted invitation) the screen
// opens the link and runs the set-up handshake of MatchMessage: the game
// versions are compared, the larger election number makes player 1, and player
// 1's Start hands the seat table to the other side, which starts the same game
// with the seat types exchanged.
//
// A game derives from this class under the name "%@SettingLayer" (the
// executable name) and supplies the hooks startGame and matchDelegate.

#include <array>
#include <cstdint>
#include <string>

#include "BalsamiqReaderDelegate.h"
#include "BoardGameBaseLayer.h"
#include "CCAlertLayer.h"
#include "GameMatchManagerDelegate.h"
#include "MatchGameInfo.h"
#include "platform/Ptr.h"
#include "platform/UITextField.h"

class CCMenuItem;
class CCNode;
class CCShadowLabel;
class CCSprite;

class GameSettingLayer : public BoardGameBaseLayer,
                         public BalsamiqReaderDelegate,
                         public platform::UITextFieldDelegate {
 public:
  OBJECT_DECLARE_CLASS(GameSettingLayer)

  // The play modes stored under "KEY_PLAYER_MODAL".
  enum PlayMode : int16_t {
    kModeComputer = 0,
    kModeTwoPlayers = 1,
    kModeBluetooth = 2,
    kModeGameNetwork = 3,
    kModeInvitation = 4,
  };

  static constexpr const char* kComputerLayout = "3.1-PvcSetting.bmml";
  static constexpr const char* kPlayersLayout = "3.2-PvpSetting.bmml";
  static constexpr const char* kWaitingAlert = "0-alert-waiting.bmml";
  static constexpr const char* kPlayerWaitingAlert = "0-alert-gamecenter-waiting.bmml";
  static constexpr const char* kGameMatchAlert = "0-alert-gamematch.bmml";

  bool init() override;
  ~GameSettingLayer() override;
  // Opens the link for the play mode, then hands the game network back to the
  // match manager.
  void onEnterTransitionDidFinish() override;

  // --- Layout creation callbacks.
  void onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) override;
  void onImageCreated(CCSprite* sprite, const std::string& name) override;
  void onTextInputCreated(UIPaddingTextField* textField, const std::optional<std::string>& name) override;
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override;

  // --- Layout events. The button may be null.
  void onBackClick(CCMenuItem* button);
  void onStartClick(CCMenuItem* button);
  void onSwapColorClick(CCMenuItem* button);
  bool onRadioItemSelected(CCMenuItem* item, const std::string& info) override;

  // --- Name fields.
  bool textFieldShouldReturn(platform::UITextField* field) override;
  void textFieldDidEndEditing(platform::UITextField*) override {}

  // The layout of a play mode ("" for none); stores the mode under the
  // executable-name key.
  std::string getBalsamiqFileName(int16_t mode);
  void loadPlayerSetting();
  void savePlayerSetting();
  void loadPlayerTheme();
  void loadLabPlayerNames();
  // Copies name field `index` (0 or 1) into that seat's name.
  void loadTextFieldContext(int index);
  void swapPlayerType();

  // --- The handshake's messages.
  void sendCheckInfoMessage();
  void sendRandomNumber();
  void sendBoardGameInfo();
  void sendInviteInfo();
  void sendPlayerInfo();
  void sendVersionsErr();

  // --- Match events.
  void onMatchFound() override;
  void onUserInviteMatch() override;
  void onPlayerConnected(const std::string& playerID) override;
  void onPlayerDisconnected(const std::string& playerID) override;
  void onUserCancleMatch() override;
  void onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID) override;

  // --- Hooks for the game's subclass.
  // Opens the game with gameInfo; nothing here.
  virtual void startGame() {}
  // The receiver of match events once the game runs; none here.
  virtual GameMatchManagerDelegate* matchDelegate() { return nullptr; }

  const std::string& oppGameCenterName() const { return oppGameCenterName_; }
  void setOppGameCenterName(const std::string& name) { oppGameCenterName_ = name; }

  const MatchGameInfo& gameInfo() const { return gameInfo_; }
  uint32_t ourRandom() const { return ourRandom_; }
  bool hasSwitched() const { return hasSwitched_; }
  int32_t matchtoScore() const { return matchtoScore_; }
  CCAlertLayer* alertLayer() const { return alertLayer_.get(); }
  // The text of seat name label 1 or 2 (index 0 or 1); "" without one.
  std::string seatLabelText(int index) const;

  // The play mode as stored, read as a 16-bit value.
  static int16_t playMode();
  // The key the colour choice of the last built mode is stored under.
  static std::string colorKey();

 protected:
  MatchGameInfo gameInfo_{};
  uint32_t ourRandom_ = 0;
  platform::Ptr<CCAlertLayer> alertLayer_;
  CCShadowLabel* labConnectInfo_ = nullptr;           // a child of the layout
  std::array<UIPaddingTextField*, 4> playerNames_{};  // owned by the layout
  std::array<CCShadowLabel*, 4> labPlayerNames_{};    // the first two are used
  std::string oppGameCenterName_;
  std::array<CCSprite*, 2> headerSprite_{};
  bool hasSwitched_ = false;
  int32_t matchtoScore_ = 0;
  bool electedPlayerTwo_ = false;  // the election made this side player 2

 private:
  // Shows `file` without the pop-in and keeps it as the handshake's alert.
  void showStoredAlert(const char* file);
  void removeStoredAlert();
  // Stops the match and shows that the games do not match.
  void showGameMismatch();
  void exchangeHeaderPositions();
  void send(const std::vector<uint8_t>& bytes);
  void setSeatLabel(int index, const std::string& text);
  // Hands the match to the game and starts it.
  void startMatchedGame();
};
