// The game screen's buttons over the app's own package (the game layout and
// the shared alert layouts): which alert each button opens and which button
// closes it, save, load, new game, leaving for the set-up screen and the main
// menu, the options and help screens pushed over the game, the buttons that
// wait behind the waiting alert for a computer's turn to end, the offer to
// resume a suspended game on entry, a new or loaded game ending whatever the
// last one left running, and the background-save delegate a released screen
// leaves to a newer one. The main menu, options and help screens are
// stand-ins of their own names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AdMenuManager.h"
#include "BalsamiqLayerGlobals.h"
#include "BoardPieceManager.h"
#include "BoardTemporarySave.h"
#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCMenu.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCMenuItem.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "DiceLayer.h"
#include "LudoController.h"
#include "LudoLayer.h"
#include "LudoPlayerController.h"
#include "LudoRecordingScreen.h"
#include "LudoScreenFixture.h"
#include "QuorvinSettingLayer.h"
#include "ReadWritRecord.h"
#include "StoreAppID.h"
#include "Support/CCArray.h"
#include "Support/CCFileUtils.h"
#include "WaitingBluetoothMatch.h"
#include "platform/AudioDevice.h"
#include "platform/Bundle.h"
#include "platform/RatingPrompt.h"
#include "platform/UserDefaults.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"

using platform::Ptr;

namespace {

class ButtonsTestMainMenu : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(ButtonsTestMainMenu)
};
class ButtonsTestOptions : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(ButtonsTestOptions)
};
class ButtonsTestHelp : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(ButtonsTestHelp)
};

// The game screen opening the stand-ins, keeping every button its layouts
// make with the button's control name.
class ButtonsTestScreen : public LudoLayer {
 public:
  OBJECT_DECLARE_CLASS(ButtonsTestScreen)
  static Ptr<ButtonsTestScreen> node() { return create<ButtonsTestScreen>(); }
  std::vector<std::pair<std::string, Ptr<CCMenuItemButton>>> buttons;
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override {
    buttons.emplace_back(name, button);
  }

 protected:
  std::string mainMenuClassName() const override { return "ButtonsTestMainMenu"; }
  std::string optionsClassName() const override { return "ButtonsTestOptions"; }
  std::string helpClassName() const override { return "ButtonsTestHelp"; }
};

}  // namespace

OBJECT_DEFINE_CLASS(ButtonsTestMainMenu, CCLayer)
OBJECT_DEFINE_CLASS(ButtonsTestOptions, CCLayer)
OBJECT_DEFINE_CLASS(ButtonsTestHelp, CCLayer)
OBJECT_DEFINE_CLASS(ButtonsTestScreen, LudoLayer)

namespace {

// Alerts named by the buttons they hold.
const std::string kGameBackAlert = "AlertBack+GameBack";
const std::string kGameNewAlert = "AlertBack+NewGame";
const std::string kMenuAlert = "Help+Home+Load+MenuBack+MenuNew+QuitGame+Save+Setting";
const std::string kLoadAlert = "LoadButton+LoadButtonCancel";
const std::string kHomeBackAlert = "AlertBack+HomeBack";
const std::string kResumeAlert = "UnfinishedLoad+UnfinishedLoadCancel";
const std::string kWaitingAlert = "";  // a text and a spinner

constexpr std::array<int8_t, 4> kPersonFirst{kLudoPlayerPerson, kLudoPlayerComputer, kLudoPlayerNobody,
                                             kLudoPlayerNobody};
constexpr std::array<int8_t, 4> kComputerFirst{kLudoPlayerComputer, kLudoPlayerPerson, kLudoPlayerNobody,
                                               kLudoPlayerNobody};
constexpr std::array<int8_t, 4> kTwoPersons{kLudoPlayerPerson, kLudoPlayerPerson, kLudoPlayerNobody, kLudoPlayerNobody};

bool isInside(CCNode* node, CCNode* ancestor) {
  for (; node; node = node->parent()) {
    if (node == ancestor) return true;
  }
  return false;
}

class LudoLayerButtonsTest : public gametest::LudoScreenFixture<ButtonsTestScreen> {
 protected:
  void SetUp() override {
    const char* resources = std::getenv("QUORVIN_RESOURCES");
    ASSERT_NE(resources, nullptr);
    platform::Bundle::overrideResourcePath(resources);
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(platform::Value::Array{"en"}),
                                                             "AppleLanguages");
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    BalsamiqLayerGlobals::shared().reset();
    BalsamiqLayerGlobals::shared().setBalsamiqCommonDir("UI-Common");
    BalsamiqLayerGlobals::shared().setBalsamiqRootDir("UI-Quorvin");
    platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
    LudoPlayerController::instance()->updateRoot();
    DiceLayer::setThrowSource([this] { return nextThrow; });

    startDirectorWithScene();
  }
  void TearDown() override {
    closeScreen();
    LudoPlayerController::instance()->onWaitExecution(kLudoEventNone);
    BoardTemporarySave::instance()->set_boardTemporaryDelegate(nullptr);
    DirectorTestFixture::TearDown();
    BalsamiqLayerGlobals::shared().reset();
    platform::Bundle::overrideResourcePath("");
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  }

  // A new screen with a game of these seats, entering in a scene of its own
  // as the set-up screen opens it.
  void openGame(std::array<int8_t, 4> types, int firstSeat) {
    layer = ButtonsTestScreen::node();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->uiLayer(), nullptr);
    scene = CCScene::node();
    scene->addChild(layer.get());
    ASSERT_TRUE(LudoPlayerController::instance()->gameStartWith(makeSeats(types, firstSeat), layer.get()));
    director->replaceScene(scene.get());
    stepFrames(1, 0.1);
  }

  // Clicks the named button of the layout or of an alert on the screen, as
  // the button would.
  void click(const std::string& name) {
    for (auto it = layer->buttons.rbegin(); it != layer->buttons.rend(); ++it) {
      if (it->first == name && isInside(it->second.get(), layer.get())) {
        it->second->activate();
        return;
      }
    }
    ADD_FAILURE() << "no button " << name << " on the screen";
  }

  // The alerts on the screen, each named by its buttons.
  std::vector<std::string> alerts() const {
    std::vector<std::string> shown;
    CCArray* children = layer->children();
    for (unsigned i = 0; children && i < children->count(); ++i) {
      auto* alert = dynamic_cast<CCAlertLayer*>(children->objectAtIndex(i));
      if (!alert) continue;
      std::vector<std::string> names;
      for (const auto& [name, button] : layer->buttons) {
        if (isInside(button.get(), alert)) names.push_back(name);
      }
      std::sort(names.begin(), names.end());
      std::string key;
      for (const std::string& name : names) key += (key.empty() ? "" : "+") + name;
      shown.push_back(key);
    }
    return shown;
  }
  void closeAlerts() {
    for (int i = 0; i < 20 && !alerts().empty(); ++i) {
      CCArray* children = layer->children();
      for (unsigned k = 0; k < children->count(); ++k) {
        if (auto* alert = dynamic_cast<CCAlertLayer*>(children->objectAtIndex(k))) {
          alert->removeFromParentAndCleanup(true);
          break;
        }
      }
    }
  }

  // The layer of the scene the director runs, once a scene change is over.
  CCNode* runningScreen() const {
    CCScene* running = director->runningScene();
    if (!running || !running->children() || running->children()->count() == 0) return nullptr;
    return static_cast<CCNode*>(running->children()->objectAtIndex(0));
  }

  CGPoint pieceAt(int tag) const { return layer->piece(tag) ? layer->piece(tag)->position() : CGPoint{-1, -1}; }
  CGPoint squareAt(int number) const { return layer->square(number) ? layer->square(number)->position() : CGPointZero; }
  static int steps() { return LudoController::instance()->stepCount(); }
  static std::string savedPath() { return ReadWritRecord::instance()->saveCurBoardFilePath(); }
  static std::string suspendedPath() { return ReadWritRecord::instance()->temporaryCurBoardFilePath(); }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  // Seat 0 throws a 6 and walks piece 211 out of its base to square 6.
  void walkOut() {
    nextThrow = 6;
    LudoPlayerController::instance()->onUserDicePoint(6);
    ASSERT_NE(layer->piece(211), nullptr);
    layer->onChessClick(layer->piece(211));
  }

  testsupport::ScopedAppHome home;
  int nextThrow = 3;
};

TEST_F(LudoLayerButtonsTest, ButtonsOpenTheirAlertsAndTheAlertsButtonsCloseThem) {
  openGame(kPersonFirst, 0);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(alerts().empty());

  struct Case {
    const char* name;
    bool blocked;
    std::vector<const char*> clicks;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"back", false, {"Back"}, {kGameBackAlert}},
      {"back, then stay", false, {"Back", "AlertBack"}, {}},
      {"new", false, {"New"}, {kGameNewAlert}},
      {"new, then not", false, {"New", "AlertBack"}, {}},
      {"menu", false, {"Menu"}, {kMenuAlert}},
      {"menu, closed", false, {"Menu", "MenuBack"}, {}},
      {"menu, quit", false, {"Menu", "QuitGame"}, {kGameBackAlert}},
      {"menu, new", false, {"Menu", "MenuNew"}, {kGameNewAlert}},
      {"menu, load", false, {"Menu", "Load"}, {kLoadAlert}},
      {"menu, load, cancel", false, {"Menu", "Load", "LoadButtonCancel"}, {}},
      {"menu, home", false, {"Menu", "Home"}, {kHomeBackAlert}},
      {"menu, home, stay", false, {"Menu", "Home", "AlertBack"}, {}},
      {"new during a move", true, {"New"}, {}},
      {"menu during a move", true, {"Menu"}, {}},
      {"back during a move", true, {"Back"}, {kGameBackAlert}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.blocked) layer->inBlock();
    for (const char* name : c.clicks) click(name);
    EXPECT_EQ(alerts(), c.shown);
    if (c.blocked) layer->unBlock();
    closeAlerts();
  }
}

// "New" then "AlertBack" leave the die exactly as it was. During a person's
// roll the Roll button stays refused, so once the roll has handed the turn to
// the computer the person cannot throw for it; after a 6 with the movable
// pieces shown the die does not roll again and keeps the throw being played.
TEST_F(LudoLayerButtonsTest, CancellingTheNewGameAlertLeavesTheDieAsItWas) {
  struct Case {
    const char* name;
    int thrown;
    double rollTime;  // how long the roll has run when the alert opens
  };
  for (const Case& c : {Case{"during the roll", 3, 0.3}, Case{"with the movable pieces shown", 6, 1.2}}) {
    SCOPED_TRACE(c.name);
    openGame(kPersonFirst, 0);
    ASSERT_FALSE(HasFatalFailure());
    DiceLayer* dice = DiceLayer::instance();
    stepFrames(12, 0.1);
    ASSERT_TRUE(dice->canClick()) << "the die is handed to seat 0";
    nextThrow = c.thrown;
    click("Roll");
    stepFrames(int(c.rollTime / 0.1 + 0.5), 0.1);
    const bool canClick = dice->canClick();
    const bool isDiceRoll = dice->isDiceRoll();
    ASSERT_FALSE(canClick);

    click("New");
    click("AlertBack");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(dice->canClick(), canClick);
    EXPECT_EQ(dice->isDiceRoll(), isDiceRoll);

    if (c.thrown == 3) {
      // The 3 moves nothing: the roll ends and the turn is the computer's.
      stepFrames(7, 0.1);
      ASSERT_EQ(LudoPlayerController::instance()->curPlayerType(), kLudoPlayerComputer);
    } else {
      ASSERT_EQ(layer->movablePieces().size(), 4u);
    }
    nextThrow = 5;
    click("Roll");
    EXPECT_EQ(dice->dicePoint(0), c.thrown) << "no second throw";
    EXPECT_FALSE(dice->canClick());
    if (c.thrown == 6) {
      stepFrames(10, 0.1);
      EXPECT_EQ(dice->dicePoint(0), 6);
      EXPECT_EQ(layer->movablePieces().size(), 4u);
    }
  }
}

TEST_F(LudoLayerButtonsTest, SaveNewGameLoadAndHome) {
  openGame(kPersonFirst, 0);
  ASSERT_FALSE(HasFatalFailure());
  const CGPoint base = squareAt(211);
  walkOut();
  stepFrames(20, 0.1);
  ASSERT_EQ(pieceAt(211), squareAt(6));
  ASSERT_EQ(LudoPlayerController::instance()->curPlayerType(), kLudoPlayerPerson) << "a 6 throws again";

  click("Menu");
  click("Save");
  EXPECT_TRUE(exists(savedPath()));
  EXPECT_TRUE(alerts().empty());

  click("New");
  click("NewGame");
  EXPECT_TRUE(alerts().empty());
  stepFrames(10, 0.1);
  EXPECT_EQ(pieceAt(211), base);
  EXPECT_EQ(steps(), 0);

  click("Menu");
  click("Load");
  click("LoadButton");
  EXPECT_TRUE(alerts().empty());
  stepFrames(10, 0.1);
  EXPECT_EQ(pieceAt(211), squareAt(6));

  // Home: the main menu replaces the game at once.
  click("Menu");
  click("Home");
  click("HomeBack");
  stepFrames(2, 0.1);
  EXPECT_NE(dynamic_cast<ButtonsTestMainMenu*>(runningScreen()), nullptr);
}

TEST_F(LudoLayerButtonsTest, GameBackEndsTheMatchAndLeavesForTheSetUpScreenAtOnceEvenDuringAComputersMove) {
  struct Case {
    const char* name;
    std::array<int8_t, 4> seats;
    bool moving;
  };
  for (const Case& c : {Case{"a person's turn", kPersonFirst, false}, Case{"during a move", kComputerFirst, true}}) {
    SCOPED_TRACE(c.name);
    openGame(c.seats, 0);
    ASSERT_FALSE(HasFatalFailure());
    std::ofstream(suspendedPath()) << "suspended";
    if (c.moving) layer->inBlock();
    gametest::startWaitingBluetoothMatch();
    ASSERT_TRUE(gametest::bluetoothMatchOpen());
    click("Back");
    click("GameBack");
    EXPECT_FALSE(gametest::bluetoothMatchOpen()) << "the match ends with the game";
    EXPECT_EQ(layer->winnerAlert(), nullptr) << "no waiting";
    EXPECT_FALSE(exists(suspendedPath()));
    stepFrames(10, 0.1);  // the slide
    EXPECT_NE(dynamic_cast<QuorvinSettingLayer*>(runningScreen()), nullptr);
    if (c.moving) layer->unBlock();
  }
}

// Whatever listened to the configuration client stops hearing it when the
// game is left, for the set-up screen or for the main menu.
TEST_F(LudoLayerButtonsTest, LeavingTheGameDetachesTheConfigurationClientsDelegate) {
  struct Listener : DownLoadLayerDelegate {};
  const std::pair<const char*, std::vector<const char*>> ways[] = {
      {"for the set-up screen", {"Back", "GameBack"}},
      {"for the main menu", {"Menu", "Home", "HomeBack"}},
  };
  for (const auto& [name, clicks] : ways) {
    SCOPED_TRACE(name);
    openGame(kPersonFirst, 0);
    ASSERT_FALSE(HasFatalFailure());
    Listener listener;
    AdMenuManager::insert()->setDownLoadDelegate(&listener);
    for (const char* button : clicks) click(button);
    EXPECT_EQ(AdMenuManager::insert()->downLoadDelegate(), nullptr);
    stepFrames(10, 0.1);
  }
  AdMenuManager::purgeSharedManager();
}

// The winner alert's "AlertClose" and "WinnerNew" ask the rating prompt only
// once a configuration reply gave the app a store id, tell it of the event
// only when it says its conditions are met, and then "AlertClose" also drops
// the winner's picture.
TEST_F(LudoLayerButtonsTest, TheWinnerAlertAsksTheRatingPromptOnlyWithAStoreId) {
  struct Case {
    const char* button;
    int32_t storeId;
    bool conditionsMet;
    int questions, events;
    bool pictureKept;
  };
  const Case cases[] = {
      {"AlertClose", 0, true, 0, 0, true}, {"AlertClose", 7, false, 1, 0, true}, {"AlertClose", 7, true, 1, 1, false},
      {"WinnerNew", 0, true, 0, 0, true},  {"WinnerNew", 7, false, 1, 0, true},  {"WinnerNew", 7, true, 1, 1, true},
  };
  platform::RatingPrompt& prompt = platform::RatingPrompt::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " store id " + std::to_string(c.storeId) +
                 (c.conditionsMet ? ", conditions met" : ""));
    openGame(kPersonFirst, 0);
    ASSERT_FALSE(HasFatalFailure());
    layer->onGameDone(0, PlayerInfo{});
    ASSERT_NE(layer->winnerAlert(), nullptr);
    ASSERT_FALSE(layer->winnerHeaderPic().empty());
    setStoreAppID(c.storeId);
    prompt.reset();
    prompt.setConditionsMet(c.conditionsMet);
    click(c.button);
    EXPECT_EQ(prompt.questions(), c.questions);
    EXPECT_EQ(prompt.significantEvents(), c.events);
    EXPECT_EQ(!layer->winnerHeaderPic().empty(), c.pictureKept);
    EXPECT_EQ(layer->winnerAlert(), nullptr);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(layer->isGameOver(), std::string(c.button) == "AlertClose") << "WinnerNew starts a new game";
  }
  setStoreAppID(0);
  prompt.reset();
}

TEST_F(LudoLayerButtonsTest, SettingIsRefusedOnAComputersTurnOrDuringAMoveAndHelpIsNot) {
  const std::string key = platform::Bundle::mainBundle().executableName() + "Setting";
  struct Case {
    const char* name;
    std::array<int8_t, 4> seats;
    bool blocked;
    const char* button;
    bool opens;
  };
  const Case cases[] = {
      {"setting, a person's turn", kPersonFirst, false, "Setting", true},
      {"setting, a computer's turn", kComputerFirst, false, "Setting", false},
      {"setting during a move", kPersonFirst, true, "Setting", false},
      {"help, a computer's turn", kComputerFirst, false, "Help", true},
      {"help during a move", kPersonFirst, true, "Help", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::UserDefaults::standardUserDefaults().setInteger(0, key);
    openGame(c.seats, 0);
    ASSERT_FALSE(HasFatalFailure());
    click("Menu");
    if (c.blocked) layer->inBlock();
    click(c.button);
    stepFrames(1, 0.1);
    CCNode* top = runningScreen();
    bool setting = std::string(c.button) == "Setting";
    EXPECT_EQ(top != layer.get() && top != nullptr, c.opens);
    if (c.opens) {
      EXPECT_NE(setting ? dynamic_cast<CCNode*>(dynamic_cast<ButtonsTestOptions*>(top))
                        : dynamic_cast<CCNode*>(dynamic_cast<ButtonsTestHelp*>(top)),
                nullptr);
      // The game waits underneath and comes back.
      director->popScene();
      stepFrames(1, 0.1);
      EXPECT_EQ(runningScreen(), layer.get());
    }
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey(key), setting && c.opens ? 1 : 0);
    if (c.blocked) layer->unBlock();
  }
}

// A person presses a button while the computer's roll is pending: the
// waiting alert shows until the roll is reported, then the button acts,
// before the computer's move (save) or instead of it.
TEST_F(LudoLayerButtonsTest, ButtonsPressedDuringAComputersTurnWaitForItsRoll) {
  struct Case {
    const char* name;
    std::vector<const char*> clicks;
    int32_t event;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"save",
       {"Menu", "Save"},
       kLudoEventSave,
       [&] {
         EXPECT_TRUE(exists(savedPath()));
         EXPECT_EQ(steps(), 1) << "the computer's move after the save";
       }},
      {"new game",
       {"New", "NewGame"},
       kLudoEventNewGame,
       [&] {
         EXPECT_EQ(steps(), 0);
         EXPECT_EQ(pieceAt(211), squareAt(211));
       }},
      {"load",
       {"Menu", "Load", "LoadButton"},
       kLudoEventLoad,
       [&] { EXPECT_EQ(LudoPlayerController::instance()->curPlayerType(), kLudoPlayerPerson); }},
      {"game back",
       {"Back", "GameBack"},
       kLudoEventLeave,
       [&] {
         stepFrames(10, 0.1);  // the slide
         EXPECT_NE(dynamic_cast<QuorvinSettingLayer*>(runningScreen()), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The saved game that "load" finds: a person's turn.
    openGame(kPersonFirst, 0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(LudoPlayerController::instance()->saveGameData());
    openGame(kComputerFirst, 0);
    ASSERT_FALSE(HasFatalFailure());
    nextThrow = 6;
    for (const char* name : c.clicks) click(name);
    EXPECT_EQ(alerts(), std::vector<std::string>{kWaitingAlert});
    EXPECT_NE(layer->winnerAlert(), nullptr);
    EXPECT_EQ(LudoPlayerController::instance()->pendingButtonEvent(), c.event);
    if (c.event != kLudoEventLoad) std::filesystem::remove(savedPath());
    EXPECT_EQ(steps(), 0);
    // The roll starts at 1.5 s and is reported at 2.3 s.
    stepFrames(22, 0.1);
    EXPECT_EQ(alerts(), std::vector<std::string>{kWaitingAlert});
    stepFrames(3, 0.1);
    EXPECT_EQ(LudoPlayerController::instance()->pendingButtonEvent(), kLudoEventNone);
    EXPECT_EQ(layer->winnerAlert(), nullptr);
    if (c.event != kLudoEventLeave) {
      EXPECT_TRUE(alerts().empty());
    }
    c.check();
  }
}

TEST_F(LudoLayerButtonsTest, LoadButtonAfterTheGameIsOverLoadsAtOnceAndSaveDoesNothing) {
  openGame(kPersonFirst, 0);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(LudoPlayerController::instance()->saveGameData());
  const auto savedAt = std::filesystem::last_write_time(savedPath());
  openGame(kComputerFirst, 0);
  ASSERT_FALSE(HasFatalFailure());
  PlayerInfo winner;
  layer->onGameDone(0, winner);
  ASSERT_TRUE(layer->isGameOver());
  std::filesystem::last_write_time(savedPath(), savedAt - std::chrono::hours(1));
  click("Menu");
  click("Save");
  EXPECT_EQ(std::filesystem::last_write_time(savedPath()), savedAt - std::chrono::hours(1));
  EXPECT_EQ(LudoPlayerController::instance()->pendingButtonEvent(), kLudoEventNone);
  click("Menu");
  click("Load");
  click("LoadButton");
  EXPECT_EQ(LudoPlayerController::instance()->pendingButtonEvent(), kLudoEventNone);
  EXPECT_FALSE(layer->isGameOver());
  EXPECT_EQ(LudoPlayerController::instance()->curPlayerType(), kLudoPlayerPerson);
}

TEST_F(LudoLayerButtonsTest, EnteringOffersToResumeASuspendedGame) {
  // The suspended game: piece 211 on square 6.
  openGame(kPersonFirst, 0);
  ASSERT_FALSE(HasFatalFailure());
  walkOut();
  stepFrames(20, 0.1);
  ASSERT_TRUE(LudoPlayerController::instance()->saveCurBoardPath(suspendedPath()));
  std::vector<uint8_t> suspended;
  {
    std::ifstream in(suspendedPath(), std::ios::binary);
    suspended.assign(std::istreambuf_iterator<char>(in), {});
  }

  struct Case {
    const char* name;
    bool suspendedGame;
    const char* answer;
    bool resumed;
  };
  const Case cases[] = {
      {"none", false, nullptr, false},
      {"resumed", true, "UnfinishedLoad", true},
      {"discarded", true, "UnfinishedLoadCancel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(suspendedPath());
    if (c.suspendedGame) {
      std::ofstream out(suspendedPath(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(suspended.data()), std::streamsize(suspended.size()));
    }
    openGame(kPersonFirst, 0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(BoardTemporarySave::instance()->boardTemporaryDelegate(), LudoPlayerController::instance());
    EXPECT_EQ(alerts(), c.suspendedGame ? std::vector<std::string>{kResumeAlert} : std::vector<std::string>{});
    if (c.answer) click(c.answer);
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(exists(suspendedPath()));
    stepFrames(10, 0.1);
    EXPECT_EQ(pieceAt(211), squareAt(c.resumed ? 6 : 211));
    // Back from the help screen: offered again only while the file exists.
    click("Menu");
    click("Help");
    stepFrames(1, 0.1);
    director->popScene();
    stepFrames(1, 0.1);
    EXPECT_TRUE(alerts().empty());
  }
}

// The suspended game resumed (or a new game started when its file is
// unusable) from the offer that is up while the game has begun: whatever the
// last game still runs, a walking piece or a rolling die, ends with it. The
// screen takes buttons at once, and nothing of the last game moves a piece
// or plays a throw in the new one.
TEST_F(LudoLayerButtonsTest, AResumedOrNewGameEndsTheWalkTheRollAndTheDieHandOverOfTheLastOne) {
  enum Running { kWalk, kRoll };
  struct Case {
    const char* name;
    Running running;
    bool usable;
  };
  const Case cases[] = {
      {"resumed during a walk", kWalk, true},
      {"started anew during a walk", kWalk, false},
      {"resumed during a roll", kRoll, true},
      {"started anew during a roll", kRoll, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(suspendedPath());
    openGame(kTwoPersons, 0);
    ASSERT_FALSE(HasFatalFailure());
    const CGPoint base = squareAt(211);
    if (c.usable) {
      ASSERT_TRUE(LudoPlayerController::instance()->saveCurBoardPath(suspendedPath()));
    } else {
      std::ofstream(suspendedPath()) << "not a saved game";
    }
    layer->onEnterTransitionDidFinish();
    ASSERT_EQ(alerts(), std::vector<std::string>{kResumeAlert});
    if (c.running == kWalk) {
      walkOut();
      ASSERT_EQ(layer->blockCount(), 1);
    } else {
      nextThrow = 6;
      layer->onRollClick(nullptr);
      ASSERT_FALSE(DiceLayer::instance()->canClick());
    }
    stepFrames(3, 0.1);

    click("UnfinishedLoad");
    EXPECT_EQ(layer->blockCount(), 0);
    const int stepsThen = steps();
    stepFrames(20, 0.1);
    EXPECT_EQ(layer->blockCount(), 0);
    EXPECT_EQ(steps(), stepsThen);
    EXPECT_EQ(pieceAt(211), base);
    EXPECT_TRUE(layer->movablePieces().empty());
    EXPECT_TRUE(DiceLayer::instance()->canClick()) << "seat 0 throws";
  }

  // The last game's die about to be handed over stays out of the resumed
  // game, whose seat has a throw in hand to play: no second throw.
  std::filesystem::remove(suspendedPath());
  openGame(kTwoPersons, 0);
  ASSERT_FALSE(HasFatalFailure());
  LudoPlayerController::instance()->onUserDicePoint(6);
  ASSERT_TRUE(LudoPlayerController::instance()->saveCurBoardPath(suspendedPath()));
  layer->onDiceRegain(1);
  layer->onEnterTransitionDidFinish();
  click("UnfinishedLoad");
  stepFrames(20, 0.1);
  EXPECT_FALSE(DiceLayer::instance()->canClick());
  EXPECT_EQ(layer->movablePieces().size(), 4u);
}

TEST_F(LudoLayerButtonsTest, AReleasedScreenLeavesTheBackgroundSaveDelegateToANewerScreen) {
  BoardTemporarySave* service = BoardTemporarySave::instance();
  Ptr<LudoLayer> older = LudoLayer::node();
  Ptr<LudoLayer> newer = LudoLayer::node();
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  older->onEnterTransitionDidFinish();
  newer->onEnterTransitionDidFinish();
  older.reset();
  EXPECT_EQ(service->boardTemporaryDelegate(), LudoPlayerController::instance());
  newer.reset();
  EXPECT_EQ(service->boardTemporaryDelegate(), nullptr);
}

}  // namespace
