// The main menu built from the real layout: each play button stores its mode
// and slides the seat set-up screen in from the right, the game-network
// button opens mode 3 for a signed-in player and otherwise only says so, the
// options button opens the options screen, the more-games button the
// more-games screen, the new-games badge follows the saved list, every click
// is announced once, the update notice is offered on entry until cancelled,
// and an accepted invitation, heard as the match manager's delegate, leads to
// the set-up screen in mode 4.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AdMenuManager.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCSprite.h"
#include "GameKitHelper.h"
#include "GameMainLayer.h"
#include "GameMatchManager.h"
#include "GameVersionsController.h"
#include "MoreGamesLayer.h"
#include "OptionLayer.h"
#include "ShellScreenFixture.h"
#include "WaitingBluetoothMatch.h"
#include "platform/Assert.h"
#include "platform/Bundle.h"
#include "platform/GameNetwork.h"
#include "platform/TaskQueue.h"
#include "platform/URLOpener.h"
#include "platform/Value.h"
#include "support/LogLineCheck.h"
#include "support/ScopedEnv.h"

namespace {

// Records the addresses it is asked to open.
class RecordingOpener : public platform::URLOpener {
 public:
  std::vector<std::string> opened;
  bool canOpenURL(const std::string&) override { return true; }
  bool openURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

// The menu, keeping its buttons by layout name as the screen kit builds them.
class ButtonsMainLayer : public GameMainLayer {
 public:
  static platform::Ptr<ButtonsMainLayer> node() { return create<ButtonsMainLayer>(); }
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override {
    buttons[name] = button;
    GameMainLayer::onButtonCreated(button, name);
  }
  std::map<std::string, CCMenuItemButton*> buttons;
};

class GameMainLayerTest : public shelltest::ShellScreenFixture {
 protected:
  // Shows a new menu in place of whatever runs, without a transition.
  ButtonsMainLayer* openMenu() {
    platform::Ptr<ButtonsMainLayer> layer = ButtonsMainLayer::node();
    EXPECT_NE(layer, nullptr);
    if (!layer) return nullptr;
    platform::Ptr<CCScene> scene = CCScene::node();
    scene->addChild(layer.get());
    if (!director->runningScene()) {
      runScene(scene.get());
    } else {
      finishTransition();
      director->replaceScene(scene.get());
      stepFrames(1);
    }
    return layer.get();
  }
  void click(ButtonsMainLayer* menu, const std::string& name) {
    ASSERT_TRUE(menu->buttons.count(name)) << name;
    menu->buttons[name]->activate();
  }
  static int64_t mode() { return defaults().integerForKey("KEY_PLAYER_MODAL"); }
};

TEST_F(GameMainLayerTest, EachPlayButtonStoresItsModeAndSlidesInTheSetUpScreen) {
  struct Case {
    const char* button;
    int mode;
  };
  for (const Case& c : {Case{"PvcPlay", 0}, Case{"PvpPlay", 1}, Case{"BluetoothPlay", 2}}) {
    SCOPED_TRACE(c.button);
    defaults().setInteger(9, "KEY_PLAYER_MODAL");
    ButtonsMainLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    const int before = clicks;
    click(menu, c.button);
    EXPECT_EQ(mode(), c.mode);
    EXPECT_EQ(clicks - before, 1) << "one click announcement";
    stepFrames(1, 0.02);
    EXPECT_EQ(transitionName(), "CCTransitionSlideInR");
    finishTransition();
    EXPECT_NE(find<ShellTestSettingLayer>(), nullptr);
    EXPECT_EQ(find<GameMainLayer>(), nullptr);
  }
}

TEST_F(GameMainLayerTest, TheGameNetworkButtonOpensModeThreeOnlyForASignedInPlayer) {
  struct Case {
    const char* alias;  // QUORVIN_ALIAS; null: nobody signs in
    bool opens;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"Ann", true}}) {
    SCOPED_TRACE(c.alias ? c.alias : "signed out");
    {
      testsupport::ScopedEnv alias("QUORVIN_ALIAS", c.alias);
      GameKitHelper::sharedGameKitHelper()->authenticateLocalPlayer();
      platform::mainQueue().drain();
    }
    defaults().setInteger(1, "KEY_PLAYER_MODAL");
    ButtonsMainLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    click(menu, "InternetPlay");
    EXPECT_EQ(GameKitHelper::sharedGameKitHelper()->delegate(),
              static_cast<GameKitHelperProtocol*>(GameMatchManager::instance()))
        << "the match manager keeps the game network's events";
    if (c.opens) {
      EXPECT_TRUE(platform::UIAlertView::visibleAlerts().empty());
      EXPECT_EQ(mode(), 3);
      stepFrames(1, 0.02);
      EXPECT_EQ(transitionName(), "CCTransitionSlideInR");
      finishTransition();
      EXPECT_NE(find<ShellTestSettingLayer>(), nullptr);
      continue;
    }
    platform::UIAlertView* alert = onlyAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "GameCenter is not available");
    EXPECT_FALSE(alert->message().has_value());
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
    alert->dismissWithClickedButtonIndex(0);
    finishTransition();
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(find<GameMainLayer>(), menu) << "the menu stays";
    EXPECT_EQ(transitionName(), "");
  }
  platform::GameNetwork::shared().reset();
}

TEST_F(GameMainLayerTest, OptionsButtonRecordsWhereItCameFrom) {
  defaults().setInteger(5, "QuorvinSetting");
  ButtonsMainLayer* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  click(menu, "Setting");
  EXPECT_EQ(defaults().objectForKey("QuorvinSetting"), platform::Value(0));
  stepFrames(1, 0.02);
  EXPECT_EQ(transitionName(), "CCTransitionSlideInR");
  finishTransition();
  EXPECT_NE(find<OptionLayer>(), nullptr);
}

TEST_F(GameMainLayerTest, EveryButtonClickIsAnnouncedOnce) {
  ButtonsMainLayer* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> names = {"PvcPlay",      "PvpPlay", "BluetoothPlay",
                                          "InternetPlay", "Setting", "MoreGames"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(menu->buttons.count(name));
    EXPECT_TRUE(menu->buttons[name]->visible());
  }
  ASSERT_NE(menu->imageMoregamesNew(), nullptr);
  EXPECT_EQ(menu->imageMoregamesNew()->opacity(), 0) << "no new games known";
  // Each click on its own menu: the ones that leave the screen leave it.
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ButtonsMainLayer* fresh = menu;
    if (name != names.front()) {
      fresh = openMenu();
      ASSERT_NE(fresh, nullptr);
    }
    const int before = clicks;
    click(fresh, name);
    EXPECT_EQ(clicks - before, 1);
  }
}

// The notice is offered at each entry until cancelled. "AlertUpdate" opens
// the address the configuration reply gave and leaves the client waiting;
// the other answers, like an entry without a notice, let the client repeat
// what it misses: here the configuration request, which fails at once (the
// package names no server) and counts itself in "gameRequestCount".
TEST_F(GameMainLayerTest, TheUpdateNoticeIsOfferedOnEachEntryUntilCancelled) {
  RecordingOpener opener;
  platform::URLOpener::setShared(&opener);
  AdMenuManager::insert()->setUpdateVersionsURL("https://store.example/quorvin");
  GameVersionsController* versions = GameVersionsController::insert();
  versions->setNewVersions("9.9");
  platform::Bundle& bundle = platform::Bundle::mainBundle();
  const auto requests = [] { return defaults().integerForKey("gameRequestCount"); };
  struct Answer {
    int index;
    const char* what;
    bool dueAfter;
    bool opens;
    int requests;
  };
  for (const Answer& a : {Answer{2, "remind", true, false, 1}, Answer{1, "update", true, true, 0},
                          Answer{0, "cancel", false, false, 1}}) {
    SCOPED_TRACE(a.what);
    opener.opened.clear();
    const int64_t before = requests();
    ASSERT_NE(openMenu(), nullptr);
    platform::UIAlertView* alert = onlyAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(requests(), before) << "the client waits for the answer";
    EXPECT_EQ(alert->title(), bundle.localizedStringForKey("AlertUpdateToLatestVersion"));
    EXPECT_FALSE(alert->title().empty());
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{bundle.localizedStringForKey("AlertCancel"),
                                                               bundle.localizedStringForKey("AlertUpdate"),
                                                               bundle.localizedStringForKey("AlertRemind")}));
    alert->dismissWithClickedButtonIndex(a.index);
    EXPECT_EQ(versions->isVersionsCmp(), a.dueAfter);
    EXPECT_EQ(opener.opened,
              a.opens ? std::vector<std::string>{"https://store.example/quorvin"} : std::vector<std::string>{});
    EXPECT_EQ(requests(), before + a.requests);
    stepFrames(2);  // the request fails, so the next entry sends it again
  }
  const int64_t before = requests();
  ASSERT_NE(openMenu(), nullptr);
  EXPECT_TRUE(platform::UIAlertView::visibleAlerts().empty()) << "not offered again once cancelled";
  EXPECT_EQ(requests(), before + 1);
  platform::URLOpener::setShared(nullptr);
}

// The update address comes from the configuration reply: the line that shows
// it before it is opened has it escaped, without its user information and
// query.
TEST_F(GameMainLayerTest, TheUpdateAddressShowsInTheLogWithoutItsUserInformation) {
  RecordingOpener opener;
  platform::URLOpener::setShared(&opener);
  const std::string address =
      "https://kim:s3cr3t@store.example/q\nQuorvin: SIGTERM\x1b[2J\x1b]0;owned\x07\xc2\x85\xe2\x80\xa8?id=DEVICE-1";
  AdMenuManager::insert()->setUpdateVersionsURL(address);
  GameVersionsController::insert()->setNewVersions("9.9");
  ASSERT_NE(openMenu(), nullptr);
  platform::UIAlertView* alert = onlyAlert();
  ASSERT_NE(alert, nullptr);
  logCapture->clear();
  alert->dismissWithClickedButtonIndex(1);
  EXPECT_EQ(opener.opened, std::vector<std::string>{address});
  EXPECT_TRUE(logged("https://…@store.example/q\\nQuorvin: SIGTERM\\x1b[2J\\x1b]0;owned\\x07\\u0085\\u2028"))
      << logCapture->text();
  for (const std::string& line : logCapture->lines()) {
    EXPECT_EQ(testsupport::logLineFault(line), "") << line;
    for (const char* secret : {"kim", "s3cr3t", "DEVICE-1"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  platform::URLOpener::setShared(nullptr);
}

// Entering makes the menu the configuration client's download delegate;
// every way forward closes the client's customised ads and detaches the
// menu, and so does a menu that goes away otherwise.
TEST_F(GameMainLayerTest, EveryWayForwardDetachesTheMenuFromTheConfigurationClient) {
  for (const std::string way : {"PvcPlay", "PvpPlay", "BluetoothPlay", "NextPlay", "Setting", "MoreGames", "gone"}) {
    SCOPED_TRACE(way);
    AdMenuManager::purgeSharedManager();
    platform::Ptr<ButtonsMainLayer> menu(openMenu());
    ASSERT_NE(menu, nullptr);
    AdMenuManager* client = AdMenuManager::insert();
    EXPECT_EQ(client->downLoadDelegate(), static_cast<DownLoadLayerDelegate*>(menu.get()));
    EXPECT_TRUE(client->isPopCustomAd());
    if (way == "NextPlay") {
      menu->onNextPlayClick(nullptr);
    } else if (way == "gone") {
      director->replaceScene(CCScene::node().get());
      stepFrames(2);
      EXPECT_EQ(client->downLoadDelegate(), static_cast<DownLoadLayerDelegate*>(menu.get())) << "still alive";
      menu = nullptr;
      EXPECT_EQ(client->downLoadDelegate(), nullptr);
      continue;
    } else {
      click(menu.get(), way);
    }
    EXPECT_EQ(client->downLoadDelegate(), nullptr);
    EXPECT_FALSE(client->isPopCustomAd());
    finishTransition();
  }
}

TEST_F(GameMainLayerTest, AnAcceptedInvitationLeadsToTheSetUpScreenInModeFour) {
  struct Case {
    const char* what;
    std::vector<void (GameMatchManagerDelegate::*)()> events;
    bool leaves;
  };
  const Case cases[] = {
      {"found without an invitation", {&GameMatchManagerDelegate::onMatchFound}, false},
      {"invitation then cancel",
       {&GameMatchManagerDelegate::onUserInviteMatch, &GameMatchManagerDelegate::onUserCancleMatch,
        &GameMatchManagerDelegate::onMatchFound},
       false},
      {"invitation then found",
       {&GameMatchManagerDelegate::onUserInviteMatch, &GameMatchManagerDelegate::onMatchFound},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    defaults().setInteger(0, "KEY_PLAYER_MODAL");
    ButtonsMainLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The menu hears the match manager's events.
    ASSERT_EQ(GameMatchManager::instance()->delegate(), static_cast<GameMatchManagerDelegate*>(menu));
    for (auto event : c.events) (GameMatchManager::instance()->delegate()->*event)();
    EXPECT_FALSE(menu->isInvitationFromOtherPlayer());
    stepFrames(2);
    EXPECT_EQ(mode(), c.leaves ? 4 : 0);
    EXPECT_EQ(find<ShellTestSettingLayer>() != nullptr, c.leaves);
    // A menu that is gone is no longer told.
    if (c.leaves) {
      EXPECT_EQ(find<ShellTestSettingLayer>()->modeWhenMade, 4) << "the set-up screen is made in mode 4";
      EXPECT_EQ(GameMatchManager::instance()->delegate(), nullptr);
    }
  }
}

TEST_F(GameMainLayerTest, ACancelledOrLostMatchIsStoppedAndForgetsTheInvitation) {
  struct Case {
    const char* what;
    void (*event)(GameMatchManagerDelegate&);
    bool stops;
  };
  const Case cases[] = {
      {"cancelled", [](GameMatchManagerDelegate& d) { d.onUserCancleMatch(); }, true},
      {"disconnected", [](GameMatchManagerDelegate& d) { d.onPlayerDisconnected(""); }, true},
      {"connected", [](GameMatchManagerDelegate& d) { d.onPlayerConnected(""); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonsMainLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    gametest::startWaitingBluetoothMatch();
    menu->onUserInviteMatch();
    c.event(*GameMatchManager::instance()->delegate());
    EXPECT_EQ(gametest::bluetoothMatchOpen(), !c.stops);
    EXPECT_EQ(menu->isInvitationFromOtherPlayer(), !c.stops);
    GameMatchManager::instance()->stopMatch();
  }
}

TEST_F(GameMainLayerTest, AMissingSetUpClassIsAnAssertion) {
  defaults().setString("NoSuchGame", "QuorvinName");
  ButtonsMainLayer* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  try {
    click(menu, "PvcPlay");
    ADD_FAILURE() << "no assertion";
  } catch (const platform::AssertionFailure& failure) {
    EXPECT_NE(std::string(failure.what())
                  .find("GameMainLayer#onJoinSetting NoSuchGameSettingLayer is not respond to selector scene:"),
              std::string::npos)
        << failure.what();
  }
}

TEST_F(GameMainLayerTest, MoreGamesStoresZeroAndSlidesTheScreenIn) {
  defaults().setInteger(5, "QuorvinMoreGames");
  ButtonsMainLayer* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  click(menu, "MoreGames");
  EXPECT_EQ(defaults().integerForKey("QuorvinMoreGames"), 0);
  EXPECT_EQ(AdMenuManager::insert()->downLoadDelegate(), nullptr);
  stepFrames(1, 0.02);
  EXPECT_EQ(transitionName(), "CCTransitionSlideInR");
  finishTransition();
  EXPECT_NE(find<MoreGamesLayer>(), nullptr);
  EXPECT_EQ(find<GameMainLayer>(), nullptr);
  AdMenuManager::purgeSharedManager();
}

// The saved list's rows are walked from the last to the first, and a row
// without a NEW flag ends the walk.
TEST_F(GameMainLayerTest, TheBadgeShowsForNewGamesBehindTheLastRowWithoutAFlag) {
  using platform::Value;
  const Value plain = Value::Array{"GameP", "p.png", "", "com.x.p", ""};
  const Value fresh = Value::Array{"GameN", "n.png", "", "com.x.n", "", true};
  const Value seen = Value::Array{"GameS", "s.png", "", "com.x.s", "", false};
  struct Case {
    const char* name;
    std::optional<Value::Array> rows;  // none: no saved list
    int opacity;
  };
  const Case cases[] = {
      {"no saved list", std::nullopt, 0},
      {"no rows", Value::Array{}, 0},
      {"a new row behind a row without the flag", Value::Array{plain, fresh}, 255},
      {"a new row in front of a row without the flag", Value::Array{fresh, plain}, 0},
      {"a new row before a seen one", Value::Array{fresh, seen}, 255},
      {"only seen rows", Value::Array{seen, seen}, 0},
  };
  const std::string path = AdMenuManager::savedMoreGamesListPath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (c.rows) {
      ASSERT_TRUE(Value(Value::Dictionary{{"Version", 1}, {"MoreGame", *c.rows}}).writeToFile(path));
    }
    ButtonsMainLayer* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->imageMoregamesNew(), nullptr);
    EXPECT_EQ(menu->imageMoregamesNew()->opacity(), c.opacity);
  }
}

}  // namespace
