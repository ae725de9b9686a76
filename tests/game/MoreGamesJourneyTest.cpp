// From the main menu to the More Games screen and back, all real: the menu's
// More Games button tapped, the screen with its list of games in the scroll
// layer built from a saved list whose pictures and links the loopback server
// holds, the pictures arriving while spinners wait, a drag coming to rest on
// the next page, a tap on a game opening the link the server answers, and
// Back sliding the menu in again. The screen is saved as a picture on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AdMenuManager.h"
#include "BalsamiqLayerGlobals.h"
#include "CCLoadingBar.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScrollLayer.h"
#include "GameMainLayer.h"
#include "MoreGamesButtonLayer.h"
#include "MoreGamesLayer.h"
#include "ShellScreenFixture.h"
#include "platform/ImageIO.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"
#include "platform/URLOpener.h"
#include "support/AppPackage.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

constexpr int kGames = 14;

// The menu, keeping its buttons by layout name.
class JourneyMainLayer : public GameMainLayer {
 public:
  static platform::Ptr<JourneyMainLayer> node() { return create<JourneyMainLayer>(); }
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override {
    buttons[name] = button;
    GameMainLayer::onButtonCreated(button, name);
  }
  std::map<std::string, CCMenuItemButton*> buttons;
};

// No game is installed; records the web addresses it opens.
class RecordingOpener : public platform::URLOpener {
 public:
  std::vector<std::string> opened;
  bool canOpenURL(const std::string& url) override {
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https";
  }
  bool openURL(const std::string& url) override {
    if (!canOpenURL(url)) return false;
    opened.push_back(url);
    return true;
  }
};

class MoreGamesJourneyTest : public shelltest::ShellScreenFixture {
 protected:
  void SetUp() override {
    ShellScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(server_.start(served_.path()));
    platform::mainQueue().setOwnerThread(std::this_thread::get_id());
    // The app package asks the loopback server for links.
    ASSERT_TRUE(testsupport::makeAppPackage(package_, {server_.url(), "", {"UI-Common", "UI-Quorvin"}, {}}));
    BalsamiqLayerGlobals& globals = BalsamiqLayerGlobals::shared();
    globals.reset();
    globals.setBalsamiqCommonDir("UI-Common");
    globals.setBalsamiqRootDir("UI-Quorvin");
    globals.setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
    platform::URLOpener::setShared(&opener_);
    touches_.emplace(view.get());
    fs::create_directories(platform::Paths::documentsDirectory() + "/" + AdMenuManager::moreGamesFamilyFolder());
  }
  void TearDown() override {
    platform::URLOpener::setShared(nullptr);
    ShellScreenFixture::TearDown();
    AdMenuManager::purgeSharedManager();
  }

  // The saved list: games g1..gN, each NEW, whose pictures (a colour of its
  // own) the server holds until the test has seen the spinners.
  void saveList() {
    Value::Array games;
    for (int g = 1; g <= kGames; ++g) {
      const std::string stem = "g" + std::to_string(g);
      const std::string path = "pics/" + stem + ".png";
      games.push_back(Value::Array{"Game" + stem, stem + ".png", "", "com.journey." + stem,
                                   server_.url("/hold/pictures/" + path), true});
      writePicture(served_.file(AdMenuManager::resolutionName(path)), static_cast<uint8_t>(15 * g));
    }
    ASSERT_TRUE(Value(Value::Dictionary{{"Version", 1}, {"MoreGame", games}})
                    .writeToFile(AdMenuManager::savedMoreGamesListPath()));
  }
  static void writePicture(const std::string& path, uint8_t green) {
    fs::create_directories(fs::path(path).parent_path());
    platform::Image image;
    image.width = image.height = 120;
    for (int i = 0; i < image.width * image.height; ++i) image.rgba.insert(image.rgba.end(), {220, green, 30, 255});
    ASSERT_TRUE(platform::writePng(path, image));
  }
  // Taps the middle of `node` on the screen.
  void tapOn(CCNode* node) {
    const CGSize size = node->contentSize();
    const CGPoint centre = node->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
    touches_->tap(centre.x, director->winSize().height - centre.y);
  }
  void settle() {
    AdMenuManager* client = AdMenuManager::insert();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (client->netWorkQueue().unfinishedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      platform::mainQueue().waitForTask(0.05);
      stepFrames(1);
    }
    EXPECT_EQ(client->netWorkQueue().unfinishedCount(), 0u);
    stepFrames(2);
  }
  static int spinners(MoreGamesButtonLayer* list) {
    int n = 0;
    for (platform::Object* child : *list->scrollLayer()->children()) n += dynamic_cast<CCLoadingBar*>(child) != nullptr;
    return n;
  }
  static int shown(MoreGamesButtonLayer* list) {
    int n = 0;
    for (const auto& button : list->_buttonArray()) n += button->visible();
    return n;
  }
  // The screen's own buttons: those outside its list.
  static std::vector<CCMenuItemButton*> screenButtons(CCNode* node, CCNode* list) {
    std::vector<CCMenuItemButton*> out;
    if (node == list || !node->children()) return out;
    for (platform::Object* child : *node->children()) {
      auto* c = dynamic_cast<CCNode*>(child);
      if (auto* button = dynamic_cast<CCMenuItemButton*>(c)) out.push_back(button);
      for (CCMenuItemButton* b : screenButtons(c, list)) out.push_back(b);
    }
    return out;
  }

  testsupport::TempDir package_;
  testsupport::TempDir served_;
  testsupport::LoopbackHttpServer server_;
  RecordingOpener opener_;
  std::optional<testsupport::TouchInjector> touches_;
};

TEST_F(MoreGamesJourneyTest, FromTheMenuThroughTheListAndBack) {
  saveList();
  served_.write("api/get.php", "https://store.example/g2");

  // The menu, and a tap on its More Games button.
  platform::Ptr<JourneyMainLayer> menu = JourneyMainLayer::node();
  ASSERT_NE(menu, nullptr);
  platform::Ptr<CCScene> menuScene = CCScene::node();
  menuScene->addChild(menu.get());
  runScene(menuScene.get());
  ASSERT_TRUE(menu->buttons.count("MoreGames"));
  tapOn(menu->buttons["MoreGames"]);
  stepFrames(1, 0.02);
  EXPECT_EQ(transitionName(), "CCTransitionSlideInR");
  finishTransition();
  auto* screen = find<MoreGamesLayer>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(find<GameMainLayer>(), nullptr);
  MoreGamesButtonLayer* list = screen->buttonLayer();
  ASSERT_NE(list, nullptr);
  CCScrollLayer* scroll = list->scrollLayer();
  ASSERT_NE(scroll, nullptr);

  // Spinners wait while the server holds the pictures; the pictures take their places.
  ASSERT_EQ(list->_buttonArray().size(), static_cast<size_t>(kGames));
  EXPECT_EQ(AdMenuManager::insert()->downLoadDelegate(), list);
  EXPECT_EQ(spinners(list), kGames);
  EXPECT_EQ(shown(list), 0);
  served_.write(".release-pictures", "");
  settle();
  EXPECT_EQ(spinners(list), 0);
  EXPECT_EQ(shown(list), kGames);
  for (const auto& badge : list->imageArray()) EXPECT_EQ(badge->opacity(), 255);

  const std::string shot = saveFrame("more-games-journey");
  std::cout << "more-games screen: " << shot << std::endl;
  EXPECT_TRUE(fs::exists(shot));

  // A drag up by more than half a page comes to rest one page further down.
  const float rest = scroll->position().y;
  EXPECT_FLOAT_EQ(rest, scroll->startHeight());
  const float page = list->buttonHeight();
  ASSERT_GT(page, 0);
  touches_->began(160, 300);
  touches_->moved(160, 300 - page * 0.6f);
  touches_->ended(160, 300 - page * 0.6f);
  stepFrames(20, 0.02);
  EXPECT_FLOAT_EQ(scroll->position().y, rest + page);

  // A tap on the second game: no game is installed, so the link the server
  // answers opens, and the game's NEW flag goes.
  CCMenuItemButton* second = list->_buttonArray()[1].get();
  tapOn(second);
  EXPECT_NE(list->linkAlertLayer(), nullptr) << "the waiting pop-up";
  settle();
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://store.example/g2"});
  EXPECT_EQ(list->linkAlertLayer(), nullptr);
  EXPECT_EQ(list->imageArray()[1]->opacity(), 0);
  EXPECT_EQ(list->imageArray()[0]->opacity(), 255);

  // Back slides the menu in from the left.
  const std::vector<CCMenuItemButton*> own = screenButtons(screen, list);
  ASSERT_EQ(own.size(), 1u) << "Back";
  tapOn(own[0]);
  stepFrames(1, 0.02);
  EXPECT_EQ(transitionName(), "CCTransitionSlideInL");
  finishTransition();
  GameMainLayer* back = find<GameMainLayer>();
  EXPECT_NE(back, nullptr);
  EXPECT_EQ(find<MoreGamesLayer>(), nullptr);
  // The list is detached; the menu listens again.
  EXPECT_EQ(AdMenuManager::insert()->downLoadDelegate(), static_cast<DownLoadLayerDelegate*>(back));
  EXPECT_EQ(AdMenuManager::insert()->buttonLinkDelegate(), nullptr);
}

}  // namespace
