// The cross-promotion client as the app starts it, from the logo in a fresh
// home folder on a headless phone or tablet, with no list written by the
// test: the logo installs the package's more-games list and asks the
// configuration server for its settings; the main menu shows the NEW badge,
// offers the update the server announced and opens the address it gave; More
// Games shows the list's games with their pictures, fetching those it lacks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AdMenuManager.h"
#include "BalsamiqLayerGlobals.h"
#include "CCBalsamiqLayer.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScrollLayer.h"
#include "CCSprite.h"
#include "CCTransition.h"
#include "GameMainLayer.h"
#include "GameSound.h"
#include "GameVersionsController.h"
#include "MoreGamesButtonLayer.h"
#include "MoreGamesLayer.h"
#include "Platforms/CCDirectorIOS.h"
#include "PlinvoAppDelegate.h"
#include "StoreAppID.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ImageIO.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"
#include "platform/UIAlertView.h"
#include "platform/URLOpener.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "support/AlertInk.h"
#include "support/AppPackage.h"
#include "support/GLTestFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

const std::string kResources = std::string(QUORVIN_SOURCE_DIR) + "/Resources";

// Every game counts as installed nowhere: web addresses are recorded, the
// app's own "<identifier>://authorize" answers as the desktop's does.
class RecordingOpener : public platform::URLOpener {
 public:
  std::vector<std::string> opened;
  bool canOpenURL(const std::string& url) override {
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == platform::Bundle::mainBundle().bundleIdentifier();
  }
  bool openURL(const std::string& url) override {
    if (!canOpenURL(url)) return false;
    opened.push_back(url);
    return true;
  }
};

class CrossPromotionAppTest : public testsupport::GLTestFixture {
 protected:
  void SetUp() override {
    platform::Bundle::overrideResourcePath(kResources);
    platform::Device::configure(platform::UserInterfaceIdiom::Phone);
    GLTestFixture::SetUp();
    CCDirector::purgeSharedDirector();
    platform::URLOpener::setShared(&opener);
    platform::UIAlertView::removeAllAlerts();
    GameSound::resetSwitches();
    CCBalsamiqLayer::globals().reset();
    // A new run of the app: its configuration client and version
    // bookkeeping start afresh.
    AdMenuManager::purgeSharedManager();
    GameVersionsController::purgeSharedController();
    app.emplace();
    app->setLaunchPause(0);
  }
  void TearDown() override {
    platform::mainQueue().drain();
    CCDirector::purgeSharedDirector();
    app.reset();
    AdMenuManager::purgeSharedManager();
    GameVersionsController::purgeSharedController();
    setStoreAppID(0);
    platform::UIAlertView::removeAllAlerts();
    platform::URLOpener::setShared(nullptr);
    CCBalsamiqLayer::globals().reset();
    GLTestFixture::TearDown();
    platform::Device::resetConfiguration();
    platform::Bundle::overrideResourcePath(kResources);
  }

  // The app starts and shows its logo's first frame.
  void launch() {
    ASSERT_TRUE(app->launchOnSurface(&surface()));
    director = app->director();
    touches.emplace(app->view());
    stepFrames(1);
  }
  // The rest of the logo's one-second fade: the main menu has entered.
  GameMainLayer* toTheMenu() {
    stepFrames(70);
    return find<GameMainLayer>();
  }
  // The first node of class T in the running scene, depth-first.
  template <class T>
  T* find() const {
    return dynamic_cast<T*>(findIn(director->runningScene(), [](CCNode* n) { return dynamic_cast<T*>(n); }));
  }
  template <class Pred>
  static CCNode* findIn(CCNode* node, Pred pred) {
    if (!node) return nullptr;
    if (pred(node)) return node;
    if (!node->children()) return nullptr;
    for (platform::Object* child : *node->children()) {
      if (CCNode* hit = findIn(dynamic_cast<CCNode*>(child), pred)) return hit;
    }
    return nullptr;
  }
  // A tap at a point of the screen, in points from the top left.
  void tap(float x, float y) {
    touches->tap(x, y);
    stepFrames(1);
  }
  // What the package shows on a device: where its menu's "More Games"
  // button is (2-Main.bmml, points from the top left), its NEW badge's
  // picture and its pictures' suffix.
  struct Device {
    CGPoint moreGames;
    std::string badgePicture;
    std::string suffix;
  };
  void expectThePackagesGames(const Device& device);
  // The phone's "More Games" button, then the slide.
  MoreGamesButtonLayer* openMoreGames() {
    tap(160, 394);
    stepFrames(30, 0.02);
    MoreGamesLayer* screen = find<MoreGamesLayer>();
    EXPECT_NE(screen, nullptr) << "More Games is on the screen";
    return screen ? screen->buttonLayer() : nullptr;
  }
  // Runs frames until the configuration client has no request left.
  void settle(bool drawFrames) {
    AdMenuManager* client = AdMenuManager::insert();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (client->netWorkQueue().unfinishedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      platform::mainQueue().waitForTask(0.05);
      if (drawFrames) {
        stepFrames(1);
      } else {
        platform::mainQueue().drain();
      }
    }
    EXPECT_EQ(client->netWorkQueue().unfinishedCount(), 0u);
    stepFrames(2);
  }

  // A package whose configuration server is `server`, serving `served`: its
  // reply (with `more` after the settings) announces version 2 of the list,
  // whose games are `rows`.
  void serveNewerList(const testsupport::TempDir& package, const testsupport::TempDir& served,
                      const testsupport::LoopbackHttpServer& server, const Value::Array& rows,
                      const std::string& more = "") {
    // The layouts and the captions' font are copied: the bundle refuses links
    // that lead out of the package.
    ASSERT_TRUE(testsupport::makeAppPackage(
        package, {server.url(), "", {"UI-Common", "UI-Quorvin", "DejaVuSans-Bold.ttf"}, {}}));
    served.write("api/get.php", "<REPLY><SETTINGS><MOREGAMES><VERSION>2</VERSION><LINKS>" +
                                    server.url("/lists/LinkInfo.plist") + "</LINKS></MOREGAMES></SETTINGS>" + more +
                                    "</REPLY>");
    fs::create_directories(served.file("lists"));
    ASSERT_TRUE(Value(Value::Dictionary{{"Version", 9}, {"CopyDir", "MoreGames"}, {"MoreGame", rows}})
                    .writeToFile(served.file("lists/LinkInfo.plist")));
  }
  // The scroll layer's spinners (its children at z 1).
  static int spinners(MoreGamesButtonLayer* list) {
    int count = 0;
    for (platform::Object* child : *list->scrollLayer()->children())
      count += static_cast<CCNode*>(child)->zOrder() == 1;
    return count;
  }

  // The colour at the centre of a picture file.
  static testsupport::Rgba centreOf(const std::string& png) {
    std::optional<platform::Image> image = platform::readPng(png);
    if (!image) {
      ADD_FAILURE() << "no picture " << png;
      return {};
    }
    const uint8_t* p = image->pixel(image->width / 2, image->height / 2);
    return {p[0], p[1], p[2], p[3]};
  }
  // Whether the frame shows the picture at the centre of `node`.
  ::testing::AssertionResult showsPicture(CCNode* node, const std::string& png) {
    const CGSize size = node->contentSize();
    const CGPoint centre = node->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
    const float scale = director->contentScaleFactor();
    return pixelMatches(int(centre.x * scale), int(centre.y * scale), centreOf(png), 12);
  }
  // The shown games' buttons of the list, in order.
  static std::vector<CCMenuItemButton*> gameButtons(MoreGamesButtonLayer* list) {
    std::vector<CCMenuItemButton*> buttons;
    for (int32_t k = 0; k < list->moreGameCount() && k < int32_t(list->_buttonArray().size()); ++k) {
      buttons.push_back(list->_buttonArray()[size_t(k)].get());
    }
    return buttons;
  }

  testsupport::ScopedAppHome home;
  RecordingOpener opener;
  std::optional<PlinvoAppDelegate> app;
  std::optional<testsupport::TouchInjector> touches;
  CCDirectorIOS* director = nullptr;
};

class TabletCrossPromotionAppTest : public CrossPromotionAppTest {
 protected:
  void SetUp() override {
    CrossPromotionAppTest::SetUp();
    platform::Device::configure(platform::UserInterfaceIdiom::Pad);
  }
  platform::SurfaceConfig surfaceConfig() const override {
    platform::SurfaceConfig config = GLTestFixture::surfaceConfig();
    config.widthPoints = 768;
    config.heightPoints = 1024;
    config.scale = 1;
    return config;
  }
};

// The update notice on a device in a language, chosen as a user does: the
// tablet when the game starts, the language by the locale's variables (a
// locale every machine has, whose own language is none, and the languages'
// priority list).
struct NoticeCase {
  const char* name;
  bool tablet;
  const char* languages;  // LANGUAGE
  const char* title;      // the package's "AlertUpdateToLatestVersion" in that language
};

class UpdateNoticeAppTest : public CrossPromotionAppTest, public ::testing::WithParamInterface<NoticeCase> {
 protected:
  void SetUp() override {
    locale.emplace("LC_ALL", "C.UTF-8");
    languages.emplace("LANGUAGE", GetParam().languages);
    CrossPromotionAppTest::SetUp();
    if (GetParam().tablet) platform::Device::configure(platform::UserInterfaceIdiom::Pad);
  }
  platform::SurfaceConfig surfaceConfig() const override {
    platform::SurfaceConfig config = GLTestFixture::surfaceConfig();
    if (GetParam().tablet) {
      config.widthPoints = 768;
      config.heightPoints = 1024;
      config.scale = 1;
    }
    return config;
  }

  std::optional<testsupport::ScopedEnv> locale;
  std::optional<testsupport::ScopedEnv> languages;
};

}  // namespace

// The package's configuration server is the loopback server, whose reply
// names version 2.0: the menu's update notice shows its whole title in the
// user's language, as much ink as the title drawn whole, on the screen.
TEST_P(UpdateNoticeAppTest, TheUpdateNoticeReadsWhole) {
  testsupport::TempDir served;
  testsupport::LoopbackHttpServer server;
  ASSERT_TRUE(server.start(served.path()));
  served.write("api/get.php", "<REPLY><LATESTVERSION>2.0</LATESTVERSION></REPLY>");
  testsupport::TempDir package;
  ASSERT_TRUE(testsupport::makeAppPackage(package, {server.url(),
                                                    "",
                                                    {"UI-Common", "UI-Quorvin", "UI-Common-iPad", "UI-Quorvin-iPad",
                                                     "en.lproj", "de.lproj", "DejaVuSans-Bold.ttf"},
                                                    {}}));

  launch();
  settle(false);
  ASSERT_NE(toTheMenu(), nullptr);
  ASSERT_EQ(platform::UIAlertView::visibleAlerts().size(), 1u);
  platform::Ptr<platform::UIAlertView> notice = platform::UIAlertView::visibleAlerts().back();
  EXPECT_EQ(notice->title(), GetParam().title);
  stepFrames(1);
  const testsupport::AlertPanel panel = testsupport::alertPanelOnScreen(surface(), *notice);
  ASSERT_GT(panel.box.height, 0) << "the notice is on the screen";
  EXPECT_GT(panel.box.y, 0);
  EXPECT_LT(panel.box.y + panel.box.height, surface().pointHeight());
  const int whole = testsupport::inkOfAlertText(*notice, float(surface().scale()));
  EXPECT_NEAR(panel.textInk, whole, whole / 25) << "the title drawn whole, without an ellipsis";
}

INSTANTIATE_TEST_SUITE_P(
    DevicesAndLanguages, UpdateNoticeAppTest,
    ::testing::Values(NoticeCase{"PhoneEnglish", false, "en_US:en", "A new version of Quorvin is available."},
                      NoticeCase{"PhoneGerman", false, "de_DE:de", "Eine neue Version von Quorvin ist da."},
                      NoticeCase{"TabletEnglish", true, "en_GB:en", "A new version of Quorvin is available."},
                      NoticeCase{"TabletGerman", true, "de_AT:de", "Eine neue Version von Quorvin ist da."}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

// The shipped package names no configuration server, so the request fails
// at once and the package's list is all there is: its three games, of which
// the app's own is left out, with the pictures the package ships for the
// device; both lists mark Vorlana new.
void CrossPromotionAppTest::expectThePackagesGames(const Device& device) {
  launch();
  const std::optional<Value> saved = Value::fromFile(AdMenuManager::savedMoreGamesListPath());
  ASSERT_TRUE(saved) << "the logo installs the package's list";
  ASSERT_EQ((*saved)["MoreGame"].asArray().size(), 3u);

  GameMainLayer* menu = toTheMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->imageMoregamesNew(), nullptr);
  EXPECT_EQ(menu->imageMoregamesNew()->opacity(), 255);
  EXPECT_TRUE(showsPicture(menu->imageMoregamesNew(), kResources + "/" + device.badgePicture));
  EXPECT_EQ(AdMenuManager::insert()->downLoadDelegate(), static_cast<DownLoadLayerDelegate*>(menu));

  tap(device.moreGames.x, device.moreGames.y);
  stepFrames(30, 0.02);
  MoreGamesLayer* screen = find<MoreGamesLayer>();
  ASSERT_NE(screen, nullptr) << "More Games is on the screen";
  MoreGamesButtonLayer* list = screen->buttonLayer();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->_buttonInfo().size(), 3u);
  const std::vector<CCMenuItemButton*> buttons = gameButtons(list);
  ASSERT_EQ(buttons.size(), 2u) << "Vorlana and Checkers; Quorvin itself is left out";
  const std::string pictures[] = {"moregames-vorlana" + device.suffix + ".png",
                                  "moregames-checkers" + device.suffix + ".png"};
  for (size_t k = 0; k < buttons.size(); ++k) {
    SCOPED_TRACE(pictures[k]);
    EXPECT_TRUE(buttons[k]->visible());
    EXPECT_TRUE(fs::exists(platform::Paths::documentsDirectory() + "/" + pictures[k]));
    EXPECT_TRUE(showsPicture(buttons[k], kResources + "/MoreGames/" + pictures[k]));
  }
  EXPECT_EQ(list->imageArray()[0]->opacity(), 255) << "Vorlana is new";
  EXPECT_EQ(list->imageArray()[1]->opacity(), 0);
}

TEST_F(CrossPromotionAppTest, AFreshHomeShowsThePackagesGamesWithTheirPicturesAndTheNewBadge) {
  expectThePackagesGames({{160, 394}, "UI-Quorvin/2-Main/main-new-hd.png", "-hd"});
}

TEST_F(TabletCrossPromotionAppTest, AFreshHomeShowsThePackagesGamesWithTheirPicturesAndTheNewBadge) {
  expectThePackagesGames({{384, 807}, "UI-Quorvin-iPad/2-Main/main-new.png", ""});
}

// A package whose configuration server is the loopback server: the request
// goes out while the logo shows; its reply announces a newer list, which
// replaces the saved one before the menu shows, and a newer version, whose
// notice the menu offers and whose "AlertUpdate" opens the reply's address;
// More Games then fetches the new list's pictures and shows them.
TEST_F(CrossPromotionAppTest, TheServersNewerListVersionAndAddressReachTheScreens) {
  testsupport::TempDir served;
  testsupport::LoopbackHttpServer server;
  ASSERT_TRUE(server.start(served.path()));
  struct Game {
    const char* stem;
    uint8_t green;
  };
  const Game games[] = {{"fresh-a", 40}, {"fresh-b", 200}};
  Value::Array rows{Value::Array{"GameQuorvin", "moregames-quorvin.png", "", "com.plinvo.quorvin", "", false}};
  for (const Game& g : games) {
    const std::string picture = std::string(g.stem) + ".png";
    rows.push_back(Value::Array{std::string("Game") + g.stem, picture, "", std::string("com.example.") + g.stem,
                                server.url("/pics/" + picture), true});
    platform::Image image;
    image.width = image.height = 120;
    for (int i = 0; i < image.width * image.height; ++i) image.rgba.insert(image.rgba.end(), {230, g.green, 20, 255});
    fs::create_directories(served.file("pics"));
    // The phone draws at two pixels a point: its pictures are the "-hd" ones.
    ASSERT_TRUE(platform::writePng(served.file("pics/" + std::string(g.stem) + "-hd.png"), image));
  }
  testsupport::TempDir package;
  serveNewerList(package, served, server, rows,
                 "<RATEID>4242</RATEID><LINK>https://store.example/quorvin-2.0</LINK>"
                 "<LATESTVERSION>2.0</LATESTVERSION>");
  if (HasFatalFailure()) return;

  // The logo asks the server and takes the newer list.
  launch();
  settle(false);
  EXPECT_NE(dynamic_cast<CCTransitionFade*>(director->runningScene()), nullptr) << "still the logo's fade";
  const std::vector<std::string> requests = server.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].rfind("/api/get.php?id=", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("&version=1.0&"), std::string::npos) << requests[0];
  const std::optional<Value> saved = Value::fromFile(AdMenuManager::savedMoreGamesListPath());
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["Version"].intValue(), 2);
  ASSERT_EQ((*saved)["MoreGame"].asArray().size(), 3u);
  EXPECT_EQ((*saved)["MoreGame"][1][3].stringValue(), "com.example.fresh-a");
  EXPECT_EQ(storeAppID(), 4242);

  // The menu offers the update; "AlertUpdate" opens the reply's address.
  GameMainLayer* menu = toTheMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(GameVersionsController::insert()->isVersionsCmp());
  ASSERT_EQ(platform::UIAlertView::visibleAlerts().size(), 1u);
  platform::Ptr<platform::UIAlertView> notice = platform::UIAlertView::visibleAlerts().back();
  EXPECT_EQ(notice->title(), platform::Bundle::mainBundle().localizedStringForKey("AlertUpdateToLatestVersion"));
  const platform::Rect frame = notice->frame();
  float updateY = -1;
  for (float y = 0; y < frame.height && updateY < 0; y += 2) {
    if (notice->buttonIndexAt({frame.width / 2, y}) == 1) updateY = y + 10;
  }
  ASSERT_GE(updateY, 0) << "the update button";
  tap(frame.x + frame.width / 2, frame.y + updateY);
  EXPECT_FALSE(notice->isVisible());
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://store.example/quorvin-2.0"});
  EXPECT_TRUE(GameVersionsController::insert()->isVersionsCmp()) << "still due at the next entry";

  // More Games fetches the new list's pictures and shows them.
  for (const Game& g : games) {
    EXPECT_FALSE(fs::exists(platform::Paths::documentsDirectory() + "/" + g.stem + "-hd.png"));
  }
  MoreGamesButtonLayer* list = openMoreGames();
  ASSERT_NE(list, nullptr);
  const std::vector<CCMenuItemButton*> buttons = gameButtons(list);
  ASSERT_EQ(buttons.size(), 2u);
  settle(true);
  for (size_t k = 0; k < buttons.size(); ++k) {
    const std::string picture = std::string(games[k].stem) + "-hd.png";
    SCOPED_TRACE(picture);
    EXPECT_TRUE(buttons[k]->visible());
    EXPECT_TRUE(fs::exists(platform::Paths::documentsDirectory() + "/" + picture));
    EXPECT_TRUE(showsPicture(buttons[k], served.file("pics/" + picture)));
    EXPECT_EQ(list->imageArray()[k]->opacity(), 255) << "new";
  }
  bool fetched = false;
  for (const std::string& line : server.requests()) fetched = fetched || line == "/pics/fresh-b-hd.png";
  EXPECT_TRUE(fetched);
}

// The games' pictures are one load on the real screen too: fetched from the
// server, the first that arrives fits the screen's budget and shows, and each
// later one, refused by the budget, shows as the game whose download failed
// does: its button hidden, no badge, a spinner in its place.
TEST_F(CrossPromotionAppTest, PicturesOverTheScreensBudgetShowAsAFailedDownloadDoes) {
  testsupport::TempDir served;
  testsupport::LoopbackHttpServer server;
  ASSERT_TRUE(server.start(served.path()));
  // Each picture costs the whole budget decoded: the first to arrive takes it.
  platform::Image large;
  large.width = 4096;
  large.height = 2048;
  ASSERT_EQ(uint64_t(large.width) * uint64_t(large.height) * 4, MoreGamesButtonLayer::kPictureBudget);
  large.rgba.assign(size_t(large.width) * size_t(large.height) * 4, 255);
  fs::create_directories(served.file("pics"));
  ASSERT_TRUE(platform::writePng(served.file("pics/large.png"), large));
  constexpr int kGames = 5;
  constexpr int kFailed = 2;  // its picture is not on the server
  Value::Array rows;
  for (int g = 0; g < kGames; ++g) {
    const std::string stem = "large-" + std::to_string(g);
    rows.push_back(Value::Array{"Game" + stem, stem + ".png", "", "com.example." + stem,
                                server.url("/pics/" + stem + ".png"), true});
    if (g != kFailed) fs::copy_file(served.file("pics/large.png"), served.file("pics/" + stem + "-hd.png"));
  }
  testsupport::TempDir package;
  serveNewerList(package, served, server, rows);
  if (HasFatalFailure()) return;

  launch();
  settle(false);
  ASSERT_NE(toTheMenu(), nullptr);
  MoreGamesButtonLayer* list = openMoreGames();
  ASSERT_NE(list, nullptr);
  settle(true);
  const std::vector<CCMenuItemButton*> buttons = gameButtons(list);
  ASSERT_EQ(buttons.size(), size_t(kGames));
  EXPECT_FALSE(buttons[kFailed]->visible()) << "the failed download";
  EXPECT_EQ(list->imageArray()[kFailed]->opacity(), 0);
  int shown = 0;
  for (int k = 0; k < kGames; ++k) {
    SCOPED_TRACE(k);
    shown += buttons[size_t(k)]->visible();
    if (!buttons[size_t(k)]->visible()) {
      EXPECT_EQ(list->imageArray()[size_t(k)]->opacity(), 0);
    }
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(spinners(list), kGames - 1);
  EXPECT_TRUE(platform::fileExists(platform::Paths::documentsDirectory() + "/large-4-hd.png")) << "downloaded";
}
