/*
 * Runs the two-player set-up screen. It builds the layout for the stored play mode and gathers
 * names, colours, level and first player into gameInfo_. It then either starts a local game or
 * drives the set-up exchange over GameMatchManager. In matched play, each side sends a check
 * message on connection, and matching versions start an election in which the larger number
 * becomes player 1. Start sends the seat table and starts; the receiver swaps the seat types and
 * starts too. Invitation mode instead trades a version request, the version, then player info or a
 * version error.
 */
#include "GameSettingLayer.h"

#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCMenuItem.h"
#include "CCParticleManager.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "ChangeScene.h"
#include "GameKitFacade.h"
#include "GameMatchManager.h"
#include "MatchMessage.h"
#include "RemoteConnectionVersion.h"
#include "Support/CCArray.h"
#include "UIPaddingTextField.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/Random.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(GameSettingLayer, BoardGameBaseLayer, [](platform::ClassInfo& c) {
  using platform::Purpose;
  c.addMethod(Purpose::ClickHandler, "onBackClick:", &GameSettingLayer::onBackClick);
  c.addMethod(Purpose::ClickHandler, "onStartClick:", &GameSettingLayer::onStartClick);
  c.addMethod(Purpose::ClickHandler, "onSwapColorClick:", &GameSettingLayer::onSwapColorClick);
})

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

std::string localized(const std::string& key) { return platform::Bundle::mainBundle().localizedStringForKey(key, ""); }

bool beginsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The last character of a control name as a digit; -1 when it is none.
int lastDigit(const std::string& name) {
  // "Player3" gives 3, while an empty name or "PlayerX" gives -1.
  return !name.empty() && name.back() >= '0' && name.back() <= '9' ? name.back() - '0' : -1;
}

// Match lengths of the items "radio_matchto1" to "radio_matchto6".
constexpr int32_t kMatchLengths[] = {1, 3, 5, 7, 11, 15};

}  // namespace

int16_t GameSettingLayer::playMode() { return static_cast<int16_t>(defaults().integerForKey(kPlayerModalKey)); }

std::string GameSettingLayer::colorKey() {
  const std::string name = platform::Bundle::mainBundle().executableName();
  // The mode that getBalsamiqFileName stores under the executable's name is part of the key, so
  // each play mode keeps its own colour choice. For executable "Ludo" in mode 2, the key is
  // "Ludo2color".
  return platform::format("%s%d%s", name.c_str(), static_cast<int>(defaults().integerForKey(name)), "color");
}

bool GameSettingLayer::init() {
  if (!BoardGameBaseLayer::init()) return false;  // also the match manager's delegate
  gameInfo_ = MatchGameInfo{};
  gameInfo_.exchangeModal = MatchGameInfo::kSeat1First;
  ourRandom_ = 0;
  // This call also stores the mode that colorKey reads, so it must run before loadPlayerSetting.
  const std::string file = getBalsamiqFileName(playMode());
  // A mode with no layout builds nothing, and init still succeeds.
  if (!file.empty()) {
    platform::Ptr<CCBalsamiqLayer> layout = CCBalsamiqLayer::layerWithBalsamiqFile(file, this, this);
    if (!layout) {
      platform::logLine("GameSettingLayer: the layout " + file + " cannot be built");
      return false;
    }
    addChild(layout.get());
  }
  // Runs after the layout is built, because the header sprites it may swap are set while the
  // layout is created.
  loadPlayerSetting();
  return true;
}

// The layer stops being the manager's delegate as it goes away.
GameSettingLayer::~GameSettingLayer() { GameMatchManager::forgetDelegate(this); }

std::string GameSettingLayer::getBalsamiqFileName(int16_t mode) {
  defaults().setInteger(mode, platform::Bundle::mainBundle().executableName());
  if (mode == kModeComputer) return kComputerLayout;
  if (mode >= kModeTwoPlayers && mode <= kModeInvitation) return kPlayersLayout;
  return "";
}

void GameSettingLayer::loadPlayerSetting() {
  const std::string key = colorKey();
  if (defaults().objectForKey(key).isNull()) defaults().setBool(false, key);
  hasSwitched_ = defaults().boolForKey(key);
  if (hasSwitched_) exchangeHeaderPositions();
}

void GameSettingLayer::savePlayerSetting() { defaults().setBool(hasSwitched_, colorKey()); }

void GameSettingLayer::exchangeHeaderPositions() {
  // Without both sprites nothing moves, but onSwapColorClick still flips hasSwitched_.
  if (!headerSprite_[0] || !headerSprite_[1]) return;
  const CGPoint first = headerSprite_[0]->position();
  headerSprite_[0]->setPosition(headerSprite_[1]->position());
  headerSprite_[1]->setPosition(first);
}

void GameSettingLayer::onEnterTransitionDidFinish() {
  GameMatchManager* manager = GameMatchManager::instance();
  switch (playMode()) {
    case kModeBluetooth:
      manager->requestMatch(this, GameMatchManager::kMatchModelBluetooth, "");
      showStoredAlert(kWaitingAlert);
      break;
    case kModeGameNetwork: {
      std::string invitation;
      // In the all-in-one package, the invitation text names the selected game; only the first
      // "%@" is replaced.
      if (defaults().boolForKey("IsAllInOne")) {
        invitation = localized("invitationMessage");
        const size_t at = invitation.find("%@");
        if (at != std::string::npos) invitation.replace(at, 2, defaults().stringForKey("SELETE_GAME_NAME"));
      }
      manager->requestMatch(this, GameMatchManager::kMatchModelGameCenter, invitation);
      showStoredAlert(kWaitingAlert);
      break;
    }
    case kModeInvitation:
      // The invitation side asks for the peer's version before the match is requested; the answer
      // arrives as type 8 in onReceivedData.
      sendInviteInfo();
      BoardGameBaseLayer::onUserInviteMatch();
      manager->requestMatch(this, GameMatchManager::kMatchModelInvitation, "");
      if (!alertLayer_) showStoredAlert(kWaitingAlert);
      break;
    default:
      break;
  }
  BoardGameBaseLayer::onEnterTransitionDidFinish();
  manager->setGameKitHelperDelegate();
}

// The alert is kept so removeStoredAlert can close it later; alerts shown without storing cannot
// be closed that way.
void GameSettingLayer::showStoredAlert(const char* file) { alertLayer_ = CCAlertLayer::showAlert(file, this, 0); }

void GameSettingLayer::removeStoredAlert() {
  if (alertLayer_) alertLayer_->removeFromParentAndCleanup(true);
  alertLayer_ = nullptr;
}

// --- Layout.

void GameSettingLayer::onLabelCreated(CCShadowLabel* label, const std::optional<std::string>& name) {
  if (!label || !name) return;
  if (*name == "Player0" || *name == "Player1") {
    labPlayerNames_[0] = label;
  } else if (*name == "Player2" || *name == "Player3") {
    labPlayerNames_[1] = label;
  } else if (*name == "ConnectInfo") {
    label->setString(localized("Connection"));
    labConnectInfo_ = label;
  } else if (*name == "TwoPlayer") {
    const int16_t mode = playMode();
    if (mode == kModeBluetooth) label->setString(localized("BluetoothPlay"));
    if (mode == kModeGameNetwork) label->setString(localized("InternetPlay"));
  }
}

void GameSettingLayer::onImageCreated(CCSprite* sprite, const std::string& name) {
  const int digit = lastDigit(name);
  // "image_Player1" sets headerSprite_[0] and "image_Player2" sets headerSprite_[1]; other digits
  // are ignored.
  if (sprite && beginsWith(name, "image_Player") && (digit == 1 || digit == 2)) headerSprite_[digit - 1] = sprite;
}

void GameSettingLayer::onTextInputCreated(UIPaddingTextField* textField, const std::optional<std::string>& name) {
  if (!textField || !name || !beginsWith(*name, "Player")) return;
  const int digit = lastDigit(*name);
  if (digit < 1 || digit > 4) return;
  playerNames_[digit - 1] = textField;
  textField->setDelegate(this);
}

void GameSettingLayer::onButtonCreated(CCMenuItemButton* button, const std::string& name) {
  if (button && name == "SwapColor" && playMode() > kModeTwoPlayers) button->setVisible(false);
}

bool GameSettingLayer::textFieldShouldReturn(platform::UITextField* field) {
  if (field) field->resignFirstResponder();
  return true;
}

std::string GameSettingLayer::seatLabelText(int index) const {
  // Any index other than 0 or 1, or a label not created yet, reads as empty.
  CCShadowLabel* label = index == 0 || index == 1 ? labPlayerNames_[index] : nullptr;
  return label ? label->string() : "";
}

void GameSettingLayer::setSeatLabel(int index, const std::string& text) {
  if (labPlayerNames_[index]) labPlayerNames_[index]->setString(text);
}

// --- Events.

void GameSettingLayer::onBackClick(CCMenuItem* button) {
  GameMatchManager::instance()->stopMatch();
  // Disabling the button keeps a second tap from starting another scene change; the match event
  // handlers pass nullptr.
  if (button) button->setIsEnabled(false);
  platform::Ptr<CCScene> menu = sceneOfLayerClass("GameMainLayer", "onBackClick", "scene");
  ChangeScene::sharedChangeScene()->replaceSceneL(menu.get());
}

void GameSettingLayer::onStartClick(CCMenuItem*) {
  // Theme and label names are loaded before the mode is read; in the local modes, the text fields
  // then overwrite the label names.
  savePlayerSetting();
  loadPlayerTheme();
  loadLabPlayerNames();
  switch (playMode()) {
    case kModeComputer:
    case kModeTwoPlayers:
      gameInfo_.playerInfos[0].playerType = kLudoPlayerPerson;
      gameInfo_.playerInfos[1].playerType = playMode() == kModeComputer ? kLudoPlayerComputer : kLudoPlayerPerson;
      loadTextFieldContext(0);
      loadTextFieldContext(1);
      startGame();
      break;
    case kModeBluetooth:
    case kModeGameNetwork:
      gameInfo_.playerInfos[0].playerType = kLudoPlayerPerson;
      gameInfo_.playerInfos[1].playerType =
          playMode() == kModeBluetooth ? kLudoPlayerBluetooth : kLudoPlayerGameNetwork;
      // The table goes out in this side's view, with Person at seat 0, before the local start; the
      // receiver swaps the seat types to get its own view.
      sendBoardGameInfo();
      startMatchedGame();
      break;
    default:
      break;
  }
}

void GameSettingLayer::startMatchedGame() {
  // Hands the manager's events to matchDelegate() before the game starts, since the manager has
  // one delegate at a time.
  GameMatchManager::instance()->setDelegate(matchDelegate());
  startGame();
}

void GameSettingLayer::onSwapColorClick(CCMenuItem*) {
  exchangeHeaderPositions();
  hasSwitched_ = !hasSwitched_;
}

bool GameSettingLayer::onRadioItemSelected(CCMenuItem* item, const std::string& info) {
  const int n = lastDigit(info);
  if (beginsWith(info, "radio_player")) {
    // The marks of all sibling items are cleared first, so only the chosen item carries the
    // effect.
    if (item && item->parent() && item->parent()->children()) {
      for (platform::Object* child : *item->parent()->children()) {
        auto* image = dynamic_cast<CCMenuItemSprite*>(child);
        if (image && image->selectedImage()) image->selectedImage()->removeAllChildrenWithCleanup(true);
      }
    }
    // The effect marks the chosen item; without an item to hold it none is made.
    auto* selected = dynamic_cast<CCMenuItemSprite*>(item);
    platform::Ptr<CCParticleManager> effect =
        selected && selected->selectedImage() ? CCParticleManager::particleWithParticleType(1) : nullptr;
    if (effect) {
      effect->setAnchorPoint(CGPoint{0.5f, 0.5f});
      effect->setPosition(CGPoint{item->contentSize().width / 2, item->contentSize().height / 2});
      selected->selectedImage()->addChild(effect.get(), -999);
    }
    // radio_player1 to 3 choose seat 1 first, seat 2 first or exchange; any other digit keeps the
    // previous choice.
    if (n == 1) gameInfo_.exchangeModal = MatchGameInfo::kSeat1First;
    if (n == 2) gameInfo_.exchangeModal = MatchGameInfo::kSeat2First;
    if (n == 3) gameInfo_.exchangeModal = MatchGameInfo::kExchange;
  } else if (beginsWith(info, "radio_level") && n >= 1) {
    gameInfo_.level = static_cast<int16_t>(n - 1);
  } else if (beginsWith(info, "radio_matchto") && n >= 1 && n <= 6) {
    matchtoScore_ = kMatchLengths[n - 1];
  } else if (beginsWith(info, "radio_color") && (n == 1 || n == 2)) {
    // Unlike onSwapColorClick, this only sets the flag and does not move the header sprites.
    hasSwitched_ = n == 2;
  }
  return true;
}

// --- The seat table.

void GameSettingLayer::loadPlayerTheme() {
  // With the colours switched, seat 0 takes theme 1 and seat 1 takes theme 0, and seat 2 moves
  // first, overriding the radio choice.
  gameInfo_.playerInfos[0].playerThemeID = hasSwitched_ ? 1 : 0;
  gameInfo_.playerInfos[1].playerThemeID = hasSwitched_ ? 0 : 1;
  if (hasSwitched_) gameInfo_.exchangeModal = MatchGameInfo::kSeat2First;
}

void GameSettingLayer::loadLabPlayerNames() {
  // The names come from the seat labels, which in matched play hold the aliases set by the check
  // and player info messages.
  for (int seat = 0; seat < 2; ++seat) gameInfo_.playerInfos[seat].setName(seatLabelText(seat));
}

void GameSettingLayer::loadTextFieldContext(int index) {
  if (index < 0 || index > 1 || !playerNames_[index]) return;
  gameInfo_.playerInfos[index].setName(playerNames_[index]->text());
}

void GameSettingLayer::swapPlayerType() {
  // A received table holds the sender's view, for example Person at seat 0 and Bluetooth at seat
  // 1; swapping gives Bluetooth at 0 and Person at 1 here.
  std::swap(gameInfo_.playerInfos[0].playerType, gameInfo_.playerInfos[1].playerType);
}

// --- Sending.

void GameSettingLayer::send(const std::vector<uint8_t>& bytes) {
  GameMatchManager::instance()->sendDataToAllPlayers(bytes);
}

void GameSettingLayer::sendCheckInfoMessage() {
  // The game id field carries the version as decimal text: version 7003 goes out as "7003", and
  // the peer's gameIdVersion turns it back into 7003. A missing entry sends "-1".
  send(MatchMessage::checkInfoMessage(std::to_string(currentGameRemoteConnectionVersion()),
                                      GameKitFacade::instance()->playerName(), defaults().stringForKey("DEVICE_ID")));
}

void GameSettingLayer::sendRandomNumber() {
  // The number is drawn once and reused, so a resend carries the same value until the tie branch
  // replaces it.
  if (ourRandom_ == 0) ourRandom_ = MatchMessage::drawElectionNumber();
  send(MatchMessage::randomNumberMessage(ourRandom_));
}

void GameSettingLayer::sendBoardGameInfo() { send(MatchMessage::boardGameInfoMessage(gameInfo_)); }

void GameSettingLayer::sendInviteInfo() { send(MatchMessage::inviteInfoMessage()); }

void GameSettingLayer::sendVersionsErr() { send(MatchMessage::versionsErrMessage()); }

void GameSettingLayer::sendPlayerInfo() {
  const std::string alias = GameKitFacade::instance()->playerName();
  platform::logLine("=====>> " + alias + " <<=====");
  GameMatchManager::instance()->setGameKitHelperDelegate();
  send(MatchMessage::playerInfoMessage(alias, defaults().stringForKey("DEVICE_ID")));
}

// --- Match events.

void GameSettingLayer::onPlayerConnected(const std::string&) { sendCheckInfoMessage(); }

void GameSettingLayer::onMatchFound() {
  // A match started by the other player's invitation switches this screen to invitation mode, and
  // it asks for the peer's version instead of sending a check.
  if (isInvitationFromOtherPlayer()) {
    BoardGameBaseLayer::onUserCancleMatch();  // clears the invitation flag
    storePlayMode(kModeInvitation);
    sendInviteInfo();
  } else if (ourRandom_ == 0) {
    sendCheckInfoMessage();
  }
}

void GameSettingLayer::onUserInviteMatch() { BoardGameBaseLayer::onUserInviteMatch(); }

void GameSettingLayer::onUserCancleMatch() {
  BoardGameBaseLayer::onUserCancleMatch();
  onBackClick(nullptr);
}

void GameSettingLayer::onPlayerDisconnected(const std::string& playerID) {
  BoardGameBaseLayer::onPlayerDisconnected(playerID);
  onBackClick(nullptr);
}

void GameSettingLayer::showGameMismatch() {
  GameMatchManager::instance()->stopMatch();
  removeStoredAlert();
  // This alert is not stored, so removeStoredAlert does not close it.
  CCAlertLayer::showAlert(kGameMatchAlert, this);
}

void GameSettingLayer::onReceivedData(const std::vector<uint8_t>& data, const std::string&) {
  std::optional<MatchMessage> message = MatchMessage::read(data);
  if (!message) return;
  // The screen may be released by what a message starts; it stays alive
  // until the message is handled.
  platform::Ptr<GameSettingLayer> keep(this);
  const int32_t version = currentGameRemoteConnectionVersion();
  switch (message->type) {
    case CheckInfoMessage:
      // The peer's version is compared as a number, so both "7003" and " 007003" match 7003.
      if (message->gameIdVersion() != version) {
        platform::logLine("game id is invalid!");
        showGameMismatch();
        break;
      }
      // The first valid check starts the election from this side.
      if (ourRandom_ == 0) sendRandomNumber();
      if (playMode() == kModeGameNetwork) {
        // On the game network the peer's check may come a second time, after
        // the election: the names then stay in seat order.
        const std::string local = GameKitFacade::instance()->playerName();
        // Player 2 shows the peer's alias in seat 0, and player 1 shows its own alias there.
        setSeatLabel(0, electedPlayerTwo_ ? message->playerAlias : local);
        setSeatLabel(1, electedPlayerTwo_ ? local : message->playerAlias);
      }
      break;
    case RandomNumberMessage: {
      const uint32_t theirs = message->randomNumber;
      platform::logLine(platform::format("Received random number: %ud, ours %ud", theirs, ourRandom_));
      // Drawing a number different from theirs means this first reply cannot tie.
      if (ourRandom_ == 0) {
        ourRandom_ = MatchMessage::drawElectionNumber(theirs);
        sendRandomNumber();
      }
      // On a tie, both sides redraw and compare again when the new numbers arrive.
      if (theirs == ourRandom_) {
        platform::logLine("TIE!");
        ourRandom_ = platform::arc4random();
        sendRandomNumber();
      } else if (theirs < ourRandom_) {
        platform::logLine("We are player 1");
        electedPlayerTwo_ = false;
        removeStoredAlert();
      } else {
        platform::logLine("We are player 2");
        electedPlayerTwo_ = true;
        removeStoredAlert();
        showStoredAlert(kPlayerWaitingAlert);
        // On the game network, player 2 swaps the two seat labels so they follow the elected
        // order.
        if (playMode() == kModeGameNetwork) {
          const std::string first = seatLabelText(0);
          setSeatLabel(0, seatLabelText(1));
          setSeatLabel(1, first);
        }
      }
      break;
    }
    case BoardGameInfoMessage:
      gameInfo_ = message->gameInfo;
      swapPlayerType();
      startMatchedGame();
      break;
    case InviteInfoMessage:
      send(MatchMessage::inviteVersionMessage(version));
      break;
    case InviteVersionMessage:
      // Equal versions continue with this side's player info; otherwise the peer is told with type
      // 10 and the match stops here.
      if (message->version == version) {
        removeStoredAlert();
        showStoredAlert(kPlayerWaitingAlert);
        sendPlayerInfo();
      } else {
        sendVersionsErr();
        GameMatchManager::instance()->stopMatch();
      }
      break;
    case VersionsErrMessage:
      showGameMismatch();
      break;
    case PlayerInfoMessage:
      removeStoredAlert();
      // Seat 0 shows this device's alias, and seat 1 shows the peer's.
      setSeatLabel(0, GameKitFacade::instance()->playerName());
      platform::logLine("=====>> " + platform::shownInLog(message->playerAlias) + " <<=====");
      setSeatLabel(1, message->playerAlias);
      break;
    default:
      break;
  }
}
