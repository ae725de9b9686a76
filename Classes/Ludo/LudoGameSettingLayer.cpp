/*
 * Runs the seat set-up screen: it restores or seeds the four seat choices from user defaults, then
 * builds the layout, whose radio groups report through isValidItemSelected and
 * onRadioItemSelected. A choice is refused unless at least one person and at least two seats would
 * be in play. Start copies the choices into gameInfo_ and calls startGame; Back stops any match
 * and replaces the scene with the main menu. Match messages are dispatched by type from
 * onReceivedData, and the peer's seat table starts the game with the types of seats 1 and 2
 * exchanged.
 */
#include "LudoGameSettingLayer.h"

#include <optional>
#include <utility>

#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCBalsamiqScene.h"
#include "CCMenuItem.h"
#include "ChangeScene.h"
#include "GameMatchManager.h"
#include "MatchMessage.h"
#include "RadioManager.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(LudoGameSettingLayer, CCLayer, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::ClickHandler, "onStartClick:", &LudoGameSettingLayer::onStartClick);
  c.addMethod(platform::Purpose::ClickHandler, "onBackClick:", &LudoGameSettingLayer::onBackClick);
})

namespace {

// This is the prefix's length in characters, computed at compile time from the constant.
constexpr size_t kPrefixLength = std::char_traits<char>::length(LudoGameSettingLayer::kRadioPrefix);

// Seat 1 to 4 when the info begins with the prefix and the seat's number,
// otherwise 0.
int seatOfInfo(const std::string& info) {
  // The length check guarantees that the character after the prefix exists before it is read.
  if (info.size() <= kPrefixLength || info.compare(0, kPrefixLength, LudoGameSettingLayer::kRadioPrefix) != 0) return 0;
  char digit = info[kPrefixLength];
  return digit >= '1' && digit <= '4' ? digit - '0' : 0;
}

// A stored or picked value as a choice: anything but a person or the
// computer leaves the seat empty.
int32_t choiceOf(int64_t value) {
  if (value == LudoGameSettingLayer::kChoosePerson || value == LudoGameSettingLayer::kChooseComputer)
    return static_cast<int32_t>(value);
  return LudoGameSettingLayer::kChooseNobody;
}

// An empty text gives '\0', which matches no item digit, so it changes no seat.
char lastCharacter(const std::string& text) { return text.empty() ? '\0' : text.back(); }

}  // namespace

std::string LudoGameSettingLayer::seatChoiceKey(int seat) {
  return RadioManager::rememberedChoiceKey("player" + std::to_string(seat));
}

bool LudoGameSettingLayer::init() {
  if (!CCLayer::init()) return false;
  gameInfo_ = GameInfo{};
  gameInfo_.exchangeModal = GameInfo::exchangeCodeForSeat(0);
  // The choices are loaded before the layout is built, because the restores it triggers call
  // isValidItemSelected, which reads seletePlayer_.
  loadSeatChoices();
  // Building the layout restores each radio group's stored choice through
  // this screen's radio callbacks.
  platform::Ptr<CCBalsamiqLayer> layout = CCBalsamiqLayer::layerWithBalsamiqFile(kLayoutFile, this, this);
  if (!layout) {
    platform::logLine(platform::format("LudoGameSettingLayer: the layout %s cannot be built", kLayoutFile));
    return false;
  }
  addChild(layout.get());
  return true;
}

void LudoGameSettingLayer::loadSeatChoices() {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // Only seat 1's key is tested: if it is absent, all four keys are written with the defaults.
  if (defaults.objectForKey(seatChoiceKey(1)).isNull()) {
    seletePlayer_ = {kChoosePerson, kChooseComputer, kChooseComputer, kChooseComputer};
    for (int seat = 1; seat <= 4; ++seat) defaults.setInteger(seletePlayer_[seat - 1], seatChoiceKey(seat));
    return;
  }
  for (int seat = 1; seat <= 4; ++seat) seletePlayer_[seat - 1] = choiceOf(defaults.integerForKey(seatChoiceKey(seat)));
}

void LudoGameSettingLayer::onStartClick(CCMenuItem* button) {
  if (button) {
    button->setIsEnabled(false);
    // The button is kept so that enableStartAgain can re-enable it when the game does not open.
    startButton_ = button;
  }
  // The seat table must be filled before startGame reads it.
  onLoadPlayerInfo();
  startGame();
}

void LudoGameSettingLayer::onBackClick(CCMenuItem* button) {
  if (button) button->setIsEnabled(false);
  GameMatchManager::instance()->stopMatch();
  platform::Ptr<CCBalsamiqScene> menu = sceneWithLayerNamed(mainMenuClassName());
  if (!menu) {
    // Without a main menu, the screen stays and Back becomes pressable again.
    if (button) button->setIsEnabled(true);
    return;
  }
  ChangeScene::sharedChangeScene()->replaceSceneL(menu.get());
}

void LudoGameSettingLayer::enableStartAgain() {
  if (startButton_) startButton_->setIsEnabled(true);
}

bool LudoGameSettingLayer::isValidItemSelected(const std::string& radioKey) {
  // The item counts as the seat it would set; every other seat as it is now.
  const int seat = seatOfInfo(radioKey);
  const char digit = lastCharacter(radioKey);
  // The last digit of the key is the item: '1' a person, '2' the computer, anything else nobody.
  // For example, with person, computer, computer, computer, choosing the computer for seat 1
  // leaves 0 persons and is refused. Choosing nobody for seat 2 leaves 1 person and 2 computers,
  // which is allowed.
  int persons = digit == '1' ? 1 : 0;
  int computers = digit == '2' ? 1 : 0;
  for (int other = 1; other <= 4; ++other) {
    if (other == seat) continue;
    persons += seletePlayer_[other - 1] == kChoosePerson;
    computers += seletePlayer_[other - 1] == kChooseComputer;
  }
  return persons >= 1 && persons + computers >= 2;
}

bool LudoGameSettingLayer::onRadioItemSelected(CCMenuItem* item, const std::string& info) {
  (void)item;
  const char digit = lastCharacter(info);
  if (int seat = seatOfInfo(info)) {
    // digit - '1' maps '1', '2' and '3' to 0, 1 and 2, the three SeatChoice values. For
    // "radio_player23", seat 2 becomes nobody.
    seletePlayer_[seat - 1] = choiceOf(digit - '1');
  } else if (info.compare(0, kPrefixLength, kRadioPrefix) == 0 && digit >= '1' && digit <= '4') {
    gameInfo_.exchangeModal = GameInfo::exchangeCodeForSeat(digit - '1');
  }
  return true;
}

void LudoGameSettingLayer::onLoadPlayerInfo() {
  for (size_t seat = 0; seat < GameInfo::kSeatCount; ++seat) {
    PlayerInfo& info = gameInfo_.playerInfos[seat];
    info.playerType = getPlayerType(seletePlayer_[seat]);
    // Each seat's type and name come from the same choice, so they always agree.
    info.setName(playerName(seletePlayer_[seat]));
  }
}

int8_t LudoGameSettingLayer::getPlayerType(int32_t choice) {
  switch (choice) {
    case kChoosePerson:
      return kLudoPlayerPerson;
    case kChooseComputer:
      return kLudoPlayerComputer;
    default:
      return kLudoPlayerNobody;
  }
}

const char* LudoGameSettingLayer::playerName(int32_t choice) {
  switch (choice) {
    case kChoosePerson:
      return "Player";
    case kChooseComputer:
      return "Computer";
    default:
      return "None";
  }
}

void LudoGameSettingLayer::swapPlayerType() {
  // Only the types are exchanged, so each seat keeps the name it had.
  std::swap(gameInfo_.playerInfos[0].playerType, gameInfo_.playerInfos[1].playerType);
}

// sendCheckInfoMessage does nothing in this class, so a connection starts no exchange here.
void LudoGameSettingLayer::onPlayerConnected(const std::string&) { sendCheckInfoMessage(); }

// A null button means no button is disabled, and nothing is re-enabled if the menu cannot be made.
void LudoGameSettingLayer::onUserCancleMatch() { onBackClick(nullptr); }

void LudoGameSettingLayer::onPlayerDisconnected(const std::string&) { onBackClick(nullptr); }

bool LudoGameSettingLayer::isSameGame(const std::string& gameId) {
  const std::string name = platform::Bundle::mainBundle().executableName();
  const bool isHD = name.size() >= 2 && name.compare(name.size() - 2, 2, "HD") == 0;
  // For "QuorvinHD" the counterpart is the name up to its first "HD", "Quorvin"; any other name
  // gets "HD" appended.
  const std::string counterpart = isHD ? name.substr(0, name.find("HD")) : name + "HD";
  return gameId == name || gameId == counterpart;
}

void LudoGameSettingLayer::onReceivedData(const std::vector<uint8_t>& data, const std::string&) {
  // The seat table is read and checked as a saved game's table is; the other
  // types by the message reader, which drops what is shorter than its type.
  std::optional<int32_t> type = MatchMessage::typeOf(data.data(), data.size());
  if (!type) return;
  if (*type == BoardGameInfoMessage) {
    if (std::optional<GameInfo> table = GameInfo::readFromMessage(data.data(), data.size())) onBoardGameInfo(*table);
    return;
  }
  // Only the identification and election messages go on to the general reader; other types are
  // dropped here.
  if (*type != CheckInfoMessage && *type != RandomNumberMessage) return;
  std::optional<MatchMessage> message = MatchMessage::read(data);
  if (!message) return;
  if (message->type == CheckInfoMessage)
    onCheckInfo(message->gameId);
  else
    onRandomNumber(message->randomNumber);
}

void LudoGameSettingLayer::onCheckInfo(const std::string& gameId) {
  if (isSameGame(gameId)) {
    sendRandomNumber();
    return;
  }
  platform::logLine("game id is invalid!");
  GameMatchManager::instance()->stopMatch();
  CCAlertLayer::showAlert(kGameMatchAlertFile, this);
}

void LudoGameSettingLayer::onRandomNumber(uint32_t peerNumber) {
  platform::logLine(platform::format("Received random number: %ud, ours %ud", peerNumber, ourRandom_));
  if (peerNumber == ourRandom_) {
    platform::logLine("TIE!");
    // On a tie, a fresh number is drawn and sent again (a no-op here), and the election waits for
    // the next reply.
    ourRandom_ = MatchMessage::drawElectionNumber(peerNumber);
    sendRandomNumber();
  } else if (peerNumber < ourRandom_) {
    platform::logLine("We are player 1");
  } else {
    platform::logLine("We are player 2");
  }
}

void LudoGameSettingLayer::onBoardGameInfo(const GameInfo& peerTable) {
  // The peer's table replaces this screen's choices entirely, including the first-seat code.
  gameInfo_ = peerTable;
  swapPlayerType();
  // matchDelegate() is null here, so the manager is left with no delegate.
  GameMatchManager::instance()->setDelegate(matchDelegate());
  startGame();
}

platform::Ptr<CCBalsamiqScene> LudoGameSettingLayer::sceneWithLayer(CCLayer* layer) {
  platform::Ptr<CCBalsamiqScene> scene = CCBalsamiqScene::node();
  // When the scene cannot be made, the layer is not added and null is returned.
  if (scene) scene->addChild(layer);
  return scene;
}

platform::Ptr<CCBalsamiqScene> LudoGameSettingLayer::sceneWithLayerNamed(const std::string& className,
                                                                         platform::Ptr<CCLayer>* layer) {
  const platform::ClassInfo* cls = platform::ClassInfo::classNamed(className, CCLayer::staticClass());
  if (!cls) {
    platform::logLine("LudoGameSettingLayer: no screen class " + className);
    return nullptr;
  }
  platform::Ptr<platform::Object> object = cls->createInstance();
  // dynamic_cast gives null for an object that is not a CCLayer, which is treated like a failed
  // creation.
  platform::Ptr<CCLayer> made(dynamic_cast<CCLayer*>(object.get()));
  if (!made) {
    platform::logLine("LudoGameSettingLayer: the screen " + className + " could not be made");
    return nullptr;
  }
  // The out-parameter is set only on success, so on failure the caller's pointer is left
  // untouched.
  if (layer) *layer = made;
  return sceneWithLayer(made.get());
}
