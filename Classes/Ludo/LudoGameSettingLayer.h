#pragma once
// The seat set-up screen of a Ludo game, built from the layout
// "3-GameSetting.bmml": for each of the four seats a radio group choosing a
// person, the computer or nobody, optionally a group choosing the seat that
// moves first, and the buttons Start and Back.
//
// The seat choices live in the user defaults, where the radio groups store
// them; the screen reads them back when it is made (writing person, computer,
// computer, computer on a first run) and refuses any choice that would leave
// no person or fewer than two seats in play. Start fills the seat table and
// calls startGame, which this class leaves to the subclass that opens the
// game; Back stops any match and slides the main menu in from the left. Each
// button disables itself, so it acts once per screen.
//
// The screen also reads the two-device set-up messages when they are handed
// to it as a match delegate: the peer's game identification, the election
// numbers and the peer's seat table, which starts the game here with the
// first two seats' types exchanged. It never asks for a match itself and
// sends nothing, so every play mode sets up a game on this device.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BalsamiqReaderDelegate.h"
#include "CCLayer.h"
#include "CCMenuItem.h"
#include "GameInfo.h"
#include "GameMatchManagerDelegate.h"
#include "platform/Ptr.h"

class CCBalsamiqScene;

class LudoGameSettingLayer : public CCLayer, public BalsamiqReaderDelegate, public GameMatchManagerDelegate {
 public:
  OBJECT_DECLARE_CLASS(LudoGameSettingLayer)

  // What a seat may be set to, as stored under its radio group.
  enum SeatChoice : int32_t { kChoosePerson = 0, kChooseComputer = 1, kChooseNobody = 2 };

  static constexpr const char* kLayoutFile = "3-GameSetting.bmml";
  // Info texts of the seat groups' items begin with this followed by the seat
  // number 1 to 4; the first-seat group's items begin with it alone.
  static constexpr const char* kRadioPrefix = "radio_player";
  // Shown when the peer runs another game.
  static constexpr const char* kGameMatchAlertFile = "0-alert-gamematch.bmml";

  static platform::Ptr<LudoGameSettingLayer> node() { return create<LudoGameSettingLayer>(); }

  // Reads (or, on a first run, writes) the seat choices and builds the
  // layout; false with a log line when the layout cannot be built.
  bool init() override;

  // Click handlers ("onStartClick:", "onBackClick:"). The button may be null.
  void onStartClick(CCMenuItem* button);
  void onBackClick(CCMenuItem* button);

  // Radio groups: whether the item may become its group's choice, and the
  // choice made (also when a group restores its stored choice).
  bool isValidItemSelected(const std::string& radioKey) override;
  bool onRadioItemSelected(CCMenuItem* item, const std::string& info) override;

  // Fills every seat of the table from its choice: type and name; the
  // first-seat code stays as it is.
  void onLoadPlayerInfo();
  // The seat type of a choice: a person, the computer, or nobody for any
  // other value.
  static int8_t getPlayerType(int32_t choice);
  // The name shown for a choice: "Player", "Computer" or "None".
  static const char* playerName(int32_t choice);
  // Opens the game with the seat table; nothing here (see QuorvinSettingLayer).
  virtual void startGame() {}
  // Exchanges the seat types of seats 1 and 2; the names stay.
  void swapPlayerType();

  // --- Match events, when the screen is handed them.
  void onMatchFound() override {}
  void onUserInviteMatch() override {}
  void onPlayerConnected(const std::string& playerID) override;
  // Both go back to the main menu.
  void onUserCancleMatch() override;
  void onPlayerDisconnected(const std::string& playerID) override;
  // The set-up messages: game identification (type 1), election number
  // (type 0) and the peer's seat table (type 2); a short, damaged or unknown
  // message is dropped.
  void onReceivedData(const std::vector<uint8_t>& data, const std::string& playerID) override;

  // What this screen would send to the peer; it sends nothing.
  virtual void sendCheckInfoMessage() {}
  virtual void sendRandomNumber() {}
  virtual void sendBoardGameInfo() {}
  // The match delegate once the game starts from the peer's table: none.
  GameMatchManagerDelegate* matchDelegate() const { return nullptr; }
  // This device's election number; 0 until a tie.
  uint32_t ourRandom() const { return ourRandom_; }
  // Whether a peer's game identification names this game: the executable
  // name or its counterpart ("Quorvin" and "QuorvinHD" for each other).
  static bool isSameGame(const std::string& gameId);

  const GameInfo& gameInfo() const { return gameInfo_; }
  const std::array<int32_t, 4>& seletePlayer() const { return seletePlayer_; }

  // The user-defaults key holding the choice of seat 1 to 4.
  static std::string seatChoiceKey(int seat);

  // A new scene of the screen kit holding a new layer of the named class, or
  // null with a log line when no such layer class is registered or it fails
  // to initialise. The layer is handed back through `layer` when asked for.
  static platform::Ptr<CCBalsamiqScene> sceneWithLayerNamed(const std::string& className,
                                                            platform::Ptr<CCLayer>* layer = nullptr);

 protected:
  ~LudoGameSettingLayer() override = default;

  // The class of the screen Back returns to.
  virtual std::string mainMenuClassName() const { return "GameMainLayer"; }
  // The screen kit's scene holding the layer.
  static platform::Ptr<CCBalsamiqScene> sceneWithLayer(CCLayer* layer);
  // Start may be pressed again: the game did not open.
  void enableStartAgain();

  GameInfo gameInfo_{};

 private:
  // Reads the four choices, or writes and takes the first-run defaults.
  void loadSeatChoices();
  void onCheckInfo(const std::string& gameId);
  void onRandomNumber(uint32_t peerNumber);
  void onBoardGameInfo(const GameInfo& peerTable);

  uint32_t ourRandom_ = 0;

  std::array<int32_t, 4> seletePlayer_{};
  platform::Ptr<CCMenuItem> startButton_;
};
