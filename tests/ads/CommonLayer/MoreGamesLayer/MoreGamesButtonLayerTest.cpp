// The more-games list over the real page layouts in its scroll layer:
// the app's own game left out and the button-to-entry mapping, pages built for
// the games, spinners where images are missing, the NEW flag cleared at a tap
// in the list and in the saved file, and a tap opening the installed game or
// asking the loopback server for the game's link.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AdMenuManager.h"
#include "BalsamiqLayerGlobals.h"
#include "CCAlertLayer.h"
#include "CCDirector.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCLoadingBar.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScene.h"
#include "CCScrollLayer.h"
#include "CCSprite.h"
#include "MoreGamesButtonLayer.h"
#include "Support/CCArray.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ImageIO.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"
#include "platform/URLOpener.h"
#include "support/AppPackage.h"
#include "support/DirectorTestFixture.h"
#include "support/LogLineCheck.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

const std::string kResources = std::string(QUORVIN_SOURCE_DIR) + "/Resources";
const char* const kOwnIdentifier = "com.quorvin.own";

// Answers for the schemes of installed games and for web addresses, and
// records what it opened.
class RecordingOpener : public platform::URLOpener {
 public:
  std::vector<std::string> installed;
  std::vector<std::string> opened;
  bool canOpenURL(const std::string& url) override {
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https" ||
           std::find(installed.begin(), installed.end(), scheme) != installed.end();
  }
  bool openURL(const std::string& url) override {
    if (!canOpenURL(url)) return false;
    opened.push_back(url);
    return true;
  }
};

// An entry of the list: name key, image, identifier and, when given, the flag.
Value entry(const std::string& id, std::optional<bool> isNew = std::nullopt, const std::string& image = "") {
  Value::Array e{"name_" + id, image.empty() ? id + ".png" : image, "", id, ""};
  if (isNew) e.push_back(*isNew);
  return Value(e);
}

class MoreGamesPagesTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(server.start(serverRoot.path()));
    platform::mainQueue().setOwnerThread(std::this_thread::get_id());
    platform::Device::configure(platform::UserInterfaceIdiom::Phone);
    makePackage(server.url());
    platform::URLOpener::setShared(&opener);
  }
  void TearDown() override {
    layer = nullptr;
    AdMenuManager::purgeSharedManager();
    platform::URLOpener::setShared(nullptr);
    DirectorTestFixture::TearDown();
    BalsamiqLayerGlobals::shared().reset();
    platform::Bundle::overrideResourcePath("");
    platform::Device::resetConfiguration();
  }

  // The app package: the real resources, an Info.plist naming the own
  // identifier and the loopback server, and `replaced` common layouts.
  void makePackage(const std::string& baseAddress, const std::map<std::string, std::string>& replaced = {}) {
    testsupport::AppPackage app{baseAddress, kOwnIdentifier, {"UI-Common"}, {}};
    for (const auto& [name, xml] : replaced) app.written["UI-Common/" + name] = xml;
    ASSERT_TRUE(testsupport::makeAppPackage(package, app));
    BalsamiqLayerGlobals& globals = BalsamiqLayerGlobals::shared();
    globals.reset();
    globals.setBalsamiqCommonDir("UI-Common");
    globals.setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
  }

  static std::string readLayout(const std::string& name) {
    std::ifstream in(kResources + "/UI-Common/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Saves the list and builds the layer from it, as the screen does.
  MoreGamesButtonLayer* build(const Value::Array& games,
                              uint64_t pictureBudget = MoreGamesButtonLayer::kPictureBudget) {
    const std::string saved = AdMenuManager::savedMoreGamesListPath();
    fs::create_directories(fs::path(saved).parent_path());
    EXPECT_TRUE(Value(Value::Dictionary{{"Version", 1}, {"MoreGame", Value(games)}}).writeToFile(saved));
    layer = MoreGamesButtonLayer::node();
    layer->set_buttonInfo(savedGames());
    layer->setPictureBudget(pictureBudget);
    EXPECT_TRUE(layer->loadButtonInfo()) << logCapture->text();
    return layer.get();
  }
  static Value savedGames() {
    auto list = Value::fromFile(AdMenuManager::savedMoreGamesListPath());
    return list ? (*list)["MoreGame"] : Value();
  }
  // Puts a game's image in the documents folder, under both names.
  static void storeImage(const std::string& id) {
    const std::string docs = platform::Paths::documentsDirectory() + "/";
    for (const std::string& name : {id + ".png", AdMenuManager::resolutionName(id + ".png")}) {
      fs::copy_file(kResources + "/UI-Common/0-Common/moregames-tile-normal.png", docs + name,
                    fs::copy_options::overwrite_existing);
    }
  }
  static std::vector<CCNode*> descendants(CCNode* node) {
    std::vector<CCNode*> out;
    if (!node->children()) return out;
    for (platform::Object* child : *node->children()) {
      auto* c = dynamic_cast<CCNode*>(child);
      out.push_back(c);
      for (CCNode* d : descendants(c)) out.push_back(d);
    }
    return out;
  }
  std::vector<CCNode*> spinners() const {
    std::vector<CCNode*> out;
    for (platform::Object* child : *scroll()->children()) {
      auto* node = dynamic_cast<CCNode*>(child);
      if (node->zOrder() == 1) out.push_back(node);
    }
    return out;
  }
  // The pages: the scroll layer's children at z 0, top first.
  std::vector<CCNode*> pages() const {
    std::vector<CCNode*> out;
    for (platform::Object* child : *scroll()->children()) {
      auto* node = dynamic_cast<CCNode*>(child);
      if (node->zOrder() == 0) out.push_back(node);
    }
    return out;
  }
  CCScrollLayer* scroll() const { return layer->scrollLayer(); }
  void tap(size_t k) { layer->_buttonArray().at(k)->activate(); }
  void settle() {
    AdMenuManager* client = AdMenuManager::insert();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (client->netWorkQueue().unfinishedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      platform::mainQueue().waitForTask(0.05);
      platform::mainQueue().drain();
    }
    EXPECT_EQ(client->netWorkQueue().unfinishedCount(), 0u);
  }
  int linkRequests() const {
    int count = 0;
    for (const std::string& line : server.requests()) count += line.find("link=") != std::string::npos;
    return count;
  }

  testsupport::ScopedAppHome home;
  testsupport::TempDir package;
  testsupport::TempDir serverRoot;
  testsupport::LoopbackHttpServer server;
  RecordingOpener opener;
  platform::Ptr<MoreGamesButtonLayer> layer;
};

TEST_F(MoreGamesPagesTest, OwnGameIsLeftOutAndButtonsMapToEntries) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    int clickIndex, games;
    size_t tapped;
    const char* opens;
  };
  const Case cases[] = {
      {"third is the app", {"g0", "g1", kOwnIdentifier, "g3", "g4"}, 2, 4, 3, "g4://authorize"},
      {"two own entries", {kOwnIdentifier, "g1", kOwnIdentifier, "g3"}, 0, 3, 1, kOwnIdentifier},
      {"no own entry", {"g0", "g1"}, 2, 2, 1, "g1://authorize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value::Array games;
    for (const std::string& id : c.ids) games.push_back(entry(id, false));
    for (const std::string& id : c.ids) storeImage(id);
    opener.installed = c.ids;
    opener.opened.clear();
    MoreGamesButtonLayer* list = build(games);
    EXPECT_EQ(list->clickIndex(), c.clickIndex);
    EXPECT_EQ(list->moreGameCount(), c.games);
    ASSERT_EQ(list->_buttonArray().size(), static_cast<size_t>(c.games));
    for (const auto& button : list->_buttonArray()) EXPECT_TRUE(button->visible());
    tap(c.tapped);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].rfind(c.opens, 0), 0u) << opener.opened[0];
  }
}

TEST_F(MoreGamesPagesTest, SevenGamesOnThreeSlotPagesWithSpinners) {
  Value::Array games;
  for (int g = 1; g <= 7; ++g) games.push_back(entry("g" + std::to_string(g), true));
  MoreGamesButtonLayer* list = build(games);
  EXPECT_EQ(list->baseButtonCount(), 3);
  // Head, three button pages and end, stacked down from the head page.
  const std::vector<CCNode*> stacked = pages();
  ASSERT_EQ(stacked.size(), 5u);
  for (size_t p = 1; p < stacked.size(); ++p) {
    EXPECT_FLOAT_EQ(stacked[p]->position().y, -list->headHeight() - static_cast<float>(p - 1) * list->buttonHeight());
  }
  ASSERT_EQ(scroll()->_delegate()->count(), 7u);
  for (unsigned k = 0; k < 7; ++k) EXPECT_EQ(scroll()->_delegate()->objectAtIndex(k), list->_buttonArray()[k].get());
  EXPECT_FLOAT_EQ(scroll()->moveHeight(),
                  list->headHeight() + 3 * list->buttonHeight() + list->endHeight() - director->winSize().height);
  EXPECT_GT(list->buttonHeight(), 0);
  EXPECT_GT(list->headHeight(), 0);
  EXPECT_GT(list->startHeight(), -1);
  // The last page's two free slots: an empty name, no badge, no button.
  ASSERT_EQ(list->lableArray().size(), 7u);
  ASSERT_EQ(list->imageArray().size(), 7u);
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(list->lableArray()[k]->string(), "name_g" + std::to_string(k + 1));
  const std::vector<CCNode*> all = descendants(scroll());
  int emptyNames = 0, hiddenExtras = 0;
  for (CCNode* node : all) {
    if (auto* label = dynamic_cast<CCShadowLabel*>(node)) emptyNames += label->string().empty();
    if (auto* button = dynamic_cast<CCMenuItemButton*>(node)) hiddenExtras += !button->visible();
  }
  EXPECT_EQ(emptyNames, 2);
  EXPECT_EQ(hiddenExtras, 2 + 7) << "two free slots and seven games waiting for their images";
  // No image is on the device: every game waits behind a spinner.
  const std::vector<CCNode*> waiting = spinners();
  ASSERT_EQ(waiting.size(), 7u);
  for (const auto& button : list->_buttonArray()) EXPECT_FALSE(button->visible());
  for (const auto& badge : list->imageArray()) EXPECT_EQ(badge->opacity(), 0);
  const CGPoint button7 = list->_buttonArray()[6]->position();
  EXPECT_FLOAT_EQ(waiting[6]->position().x, button7.x);
  EXPECT_FLOAT_EQ(waiting[6]->position().y, button7.y - list->headHeight() - 2 * list->buttonHeight());
  EXPECT_TRUE(dynamic_cast<CCLoadingBar*>(waiting[6]) != nullptr);

  // Game 7's image arrives: its spinner gives way, the others stay.
  storeImage("g7");
  list->updatResources();
  EXPECT_EQ(spinners().size(), 6u);
  EXPECT_TRUE(list->_buttonArray()[6]->visible());
  EXPECT_EQ(list->imageArray()[6]->opacity(), 255);
}

TEST_F(MoreGamesPagesTest, SquareWindowTakesTheLandscapePages) {
  // Landscape pages as a fixture: the portrait ones with two slots a page,
  // the third slot's button, name and badge taken out wherever they stand.
  std::string twoSlots = readLayout("6-MoreGames-button.bmml");
  for (const char* id : {"6", "7", "10"}) {
    const size_t at = twoSlots.find("<control controlID=\"" + std::string(id) + "\"");
    ASSERT_NE(at, std::string::npos) << id;
    const size_t end = twoSlots.find("</control>", at);
    ASSERT_NE(end, std::string::npos) << id;
    twoSlots.erase(at, end + std::string("</control>").size() - at);
  }
  ASSERT_EQ(twoSlots.find("x=\"217\""), std::string::npos) << "the third slot's name is left";
  ASSERT_EQ(twoSlots.find("x=\"227\""), std::string::npos) << "the third slot's button is left";
  makePackage(server.url(), {{"6-MoreGames-head-Landscape.bmml", readLayout("6-MoreGames-head.bmml")},
                             {"6-MoreGames-button-Landscape.bmml", twoSlots},
                             {"6-MoreGames-end-Landscape.bmml", readLayout("6-MoreGames-end.bmml")}});
  struct Case {
    CGRect frame;
    int slots;
    size_t pages;
  };
  const Case cases[] = {{CGRectMake(0, 0, 320, 480), 3, 4}, {CGRectMake(0, 0, 320, 320), 2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame.size.height);
    view->setFrame(c.frame);
    view->layoutIfNeeded();
    ASSERT_EQ(director->winSize().height, c.frame.size.height);
    MoreGamesButtonLayer* list = build({entry("g1"), entry("g2"), entry("g3"), entry("g4"), entry("g5")});
    EXPECT_EQ(list->baseButtonCount(), c.slots);
    EXPECT_EQ(pages().size(), c.pages);
  }
}

// The games' pictures are one load: the picture that would take it over the
// screen's budget and every later one are refused, with the budget's log line,
// and their games show as those whose picture is missing; the pictures taken
// before stay when the next one arrives.
TEST_F(MoreGamesPagesTest, PicturesOverTheBudgetShowAsMissing) {
  // Each large picture costs two fifths of a small budget decoded: the third
  // one goes over it, and the small one after it comes too late.
  constexpr uint64_t kBudget = 1 << 20;
  platform::Image large;
  large.width = large.height = static_cast<int>(std::sqrt(kBudget * 0.4 / 4));
  large.rgba.assign(static_cast<size_t>(large.width) * static_cast<size_t>(large.height) * 4, 200);
  const std::string docs = platform::Paths::documentsDirectory() + "/";
  ASSERT_TRUE(platform::writePng(docs + "large.png", large));
  for (const char* id : {"g0", "g1", "g2"}) {
    for (const std::string& name : {id + std::string(".png"), AdMenuManager::resolutionName(id + std::string(".png"))})
      fs::copy_file(docs + "large.png", docs + name, fs::copy_options::overwrite_existing);
  }
  storeImage("g3");
  MoreGamesButtonLayer* list =
      build({entry("g0", true), entry("g1", true), entry("g2", true), entry("g3", true)}, kBudget);
  for (int redraw = 0; redraw < 2; ++redraw) {
    SCOPED_TRACE(redraw ? "after the next picture" : "built");
    EXPECT_EQ(logCapture->countContaining("LoadBudget: "), 1);
    EXPECT_EQ(logCapture->countContaining(" would take the more-games list over "), 1);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(list->_buttonArray()[k]->visible(), k < 2) << k;
      EXPECT_EQ(list->imageArray()[k]->opacity(), k < 2 ? 255 : 0) << k;
      EXPECT_EQ(list->lableArray()[k]->string(), "name_g" + std::to_string(k));
    }
    EXPECT_EQ(spinners().size(), 2u);
    list->updatResources();
  }
}

TEST_F(MoreGamesPagesTest, TapClearsTheNewFlagUnlessTheTouchWasADrag) {
  for (bool dragged : {false, true}) {
    SCOPED_TRACE(dragged ? "after a drag" : "a tap");
    for (const char* id : {"g0", "g1"}) storeImage(id);
    opener.installed = {"g1"};
    opener.opened.clear();
    MoreGamesButtonLayer* list = build({entry("g0", true), entry("g1", true)});
    ASSERT_EQ(list->imageArray()[1]->opacity(), 255);
    scroll()->setButtonInvalid(dragged);
    tap(1);
    EXPECT_EQ(opener.opened, dragged ? std::vector<std::string>{} : std::vector<std::string>{"g1://authorize"});
    EXPECT_EQ(savedGames()[1][5].boolValue(), dragged);
    EXPECT_EQ(savedGames()[0][5].boolValue(), true);
    EXPECT_EQ(list->_buttonInfo()[1][5].boolValue(), dragged);
    list->updatResources();
    EXPECT_EQ(list->imageArray()[1]->opacity(), dragged ? 255 : 0) << "after the next image";
    EXPECT_EQ(list->imageArray()[0]->opacity(), 255);
  }
}

TEST_F(MoreGamesPagesTest, TapClearsTheFlagOfTheSameGameInTheSavedFile) {
  struct Case {
    const char* name;
    Value::Array file;  // the saved list as another list replaced it
    Value::Array expected;
  };
  const Case cases[] = {
      {"same list", {entry("g0", true), entry("g1", true)}, {entry("g0", true), entry("g1", false)}},
      {"reordered", {entry("g1", true), entry("g0", true)}, {entry("g1", false), entry("g0", true)}},
      {"game gone", {entry("g0", true), entry("g2", true)}, {entry("g0", true), entry("g2", true)}},
      {"entry without the flag", {entry("g0", true), entry("g1")}, {entry("g0", true), entry("g1")}},
      {"shorter list", {entry("g1")}, {entry("g1")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* id : {"g0", "g1"}) storeImage(id);
    opener.installed = {"g1"};
    MoreGamesButtonLayer* list = build({entry("g0", true), entry("g1", true)});
    const std::string saved = AdMenuManager::savedMoreGamesListPath();
    ASSERT_TRUE(Value(Value::Dictionary{{"Version", 2}, {"MoreGame", Value(c.file)}}).writeToFile(saved));
    tap(1);
    EXPECT_EQ(savedGames(), Value(c.expected));
    EXPECT_EQ(list->imageArray()[1]->opacity(), 0);
  }
}

TEST_F(MoreGamesPagesTest, GameNotInstalledOpensTheLinkAnswer) {
  struct Case {
    const char* name;
    const char* id;
    const char* answer;  // nullptr: the request fails
    std::vector<std::string> opened;
    const char* logged;
  };
  const Case cases[] = {
      {"web answer",
       "g1",
       "https://store.example/g1",
       {"https://store.example/g1"},
       "gameUrl = https://store.example/g1"},
      {"plain http", "g1", "http://store.example/g1", {"http://store.example/g1"}, nullptr},
      {"not a web address", "g1", "g9://authorize", {}, "MoreGamesButtonLayer: the link answer is not a web address"},
      {"empty answer", "g1", "", {}, "gameUrl = "},
      {"failed link", "g1", nullptr, {}, "gameUrl = (null)"},
      {"identifier not a scheme",
       "https://evil.example/?",
       "https://store.example/x",
       {"https://store.example/x"},
       "myURL = https://evil.example/?://authorize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makePackage(c.answer ? server.url() : server.url("/status/404"));
    if (c.answer) serverRoot.write("api/get.php", c.answer);
    storeImage("g1");
    opener.installed = {"g9"};  // another game, whose scheme a link answer must not open
    opener.opened.clear();
    logCapture->clear();
    const int before = linkRequests();
    MoreGamesButtonLayer* list = build({entry(c.id, false, "g1.png")});
    tap(0);
    ASSERT_NE(list->linkAlertLayer(), nullptr) << "the waiting pop-up";
    EXPECT_EQ(list->linkAlertLayer()->parent(), list);
    EXPECT_EQ(AdMenuManager::insert()->buttonLinkDelegate(), list);
    settle();
    EXPECT_EQ(linkRequests(), before + 1);
    EXPECT_EQ(list->linkAlertLayer(), nullptr);
    for (CCNode* node : descendants(list)) EXPECT_EQ(dynamic_cast<CCAlertLayer*>(node), nullptr);
    EXPECT_EQ(opener.opened, c.opened);
    if (c.logged) {
      EXPECT_TRUE(logCapture->contains(c.logged)) << c.logged;
    }
  }
}

// The link answer (from the configuration server) and the game's identifier
// (from the downloaded list) are outside text: each shows on one line of its
// own, escaped, cut when long, and the answer as an address without its user
// information and query.
TEST_F(MoreGamesPagesTest, LinkAnswerAndIdentifierShowInTheLogAsOneLineEach) {
  struct Case {
    const char* name;
    std::string id;
    std::string answer;
    std::string myUrl;    // what the "myURL = " line starts with
    std::string gameUrl;  // what the "gameUrl = " line starts with
  };
  const std::string store = "https://store.example/g1";
  const Case cases[] = {
      {"a line of its own and terminal controls in the answer", "g1",
       store + "\nQuorvin: SIGTERM, the player leaves\x1b[2J\x1b]0;owned\x07", "myURL = g1://authorize",
       "gameUrl = " + store + "\\nQuorvin: SIGTERM, the player leaves\\x1b[2J\\x1b]0;owned\\x07"},
      {"C1 controls and separators in the answer", "g1",
       store + "\xc2\x85Quorvin: a\xe2\x80\xa8Quorvin: b\xe2\x80\xa9\xc2\x9b"
               "2J",
       "myURL = g1://authorize", "gameUrl = " + store + "\\u0085Quorvin: a\\u2028Quorvin: b\\u2029\\u009b2J"},
      {"bytes outside UTF-8 in the answer", "g1", store + "\xff\xfe\xc0\xaf\xed\xa0\x80", "myURL = g1://authorize",
       "gameUrl = " + store + "\\xff\\xfe\\xc0\\xaf\\xed\\xa0\\x80"},
      {"user information and a query in the answer", "g1", "https://kim:s3cr3t@store.example/g1?token=T0KEN#f",
       "myURL = g1://authorize", "gameUrl = https://…@store.example/g1"},
      {"10,000 ESC bytes in the answer", "g1", store + std::string(10000, '\x1b'), "myURL = g1://authorize",
       "gameUrl = " + store + "\\x1b\\x1b"},
      {"a line of its own and terminal controls in the identifier", "g1\nQuorvin: fake\x1b[31m", store,
       "myURL = g1\\nQuorvin: fake\\x1b[31m://authorize", "gameUrl = " + store},
      {"C1 controls and separators in the identifier", "g1\xc2\x85Quorvin: fake\xe2\x80\xa8\xe2\x80\xa9\xc2\x9b", store,
       "myURL = g1\\u0085Quorvin: fake\\u2028\\u2029\\u009b://authorize", "gameUrl = " + store},
      {"1,000 ESC bytes in the identifier", std::string(1000, '\x1b'), store, "myURL = \\x1b\\x1b",
       "gameUrl = " + store},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serverRoot.write("api/get.php", c.answer);
    storeImage("g1");
    logCapture->clear();
    MoreGamesButtonLayer* list = build({entry(c.id, false, "g1.png")});
    tap(0);
    settle();
    EXPECT_EQ(list->linkAlertLayer(), nullptr);
    std::vector<std::string> myUrl, gameUrl;
    for (const std::string& line : logCapture->lines()) {
      EXPECT_EQ(testsupport::logLineFault(line), "") << line.substr(0, 300);
      if (line.starts_with("myURL = ")) myUrl.push_back(line);
      if (line.starts_with("gameUrl = ")) gameUrl.push_back(line);
    }
    ASSERT_EQ(myUrl.size(), 1u) << logCapture->text().substr(0, 2000);
    ASSERT_EQ(gameUrl.size(), 1u) << logCapture->text().substr(0, 2000);
    for (const auto& [line, start] : {std::pair{myUrl[0], c.myUrl}, std::pair{gameUrl[0], c.gameUrl}}) {
      EXPECT_TRUE(line.starts_with(start)) << line.substr(0, 2000);
      EXPECT_LT(line.size(), 512u);
      for (const char* secret : {"kim", "s3cr3t", "T0KEN"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

TEST_F(MoreGamesPagesTest, TouchOnAGameButtonOpensTheGame) {
  storeImage("g1");
  opener.installed = {"g1"};
  MoreGamesButtonLayer* list = build({entry("g1", true)});
  platform::Ptr<CCScene> scene = CCScene::node();
  scene->addChild(list);
  director->runWithScene(scene.get());
  director->startAnimation();
  stepFrames(2);
  // The first slot's centre on the screen, y from the top.
  CCMenuItemButton* button = list->_buttonArray()[0].get();
  const CGSize size = button->contentSize();
  const CGPoint centre = button->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
  testsupport::TouchInjector touches(view.get());
  touches.tap(centre.x, director->winSize().height - centre.y);
  stepFrames(1);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"g1://authorize"});
  EXPECT_FALSE(savedGames()[0][5].boolValue());
  director->stopAnimation();
}

TEST_F(MoreGamesPagesTest, InstalledGameOpensWithoutLinkRequest) {
  storeImage("g1");
  opener.installed = {"g1"};
  MoreGamesButtonLayer* list = build({entry("g1", false)});
  tap(0);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"g1://authorize"});
  EXPECT_EQ(list->linkAlertLayer(), nullptr);
  settle();
  EXPECT_EQ(linkRequests(), 0);
}

TEST_F(MoreGamesPagesTest, LateLinkAnswerReachesNoGoneList) {
  serverRoot.write("api/get.php", "https://store.example/g1");
  storeImage("g1");
  build({entry("g1", false)});
  tap(0);
  ASSERT_EQ(AdMenuManager::insert()->buttonLinkDelegate(), layer.get());
  // The screen leaves while the pop-up still waits.
  layer->cleanup();
  layer = nullptr;
  EXPECT_EQ(AdMenuManager::insert()->buttonLinkDelegate(), nullptr);
  settle();
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(MoreGamesPagesTest, ButtonPageWithoutButtonEndsTheBuilding) {
  std::string xml = readLayout("6-MoreGames-button.bmml");
  for (size_t at; (at = xml.find("<customID>Button</customID>")) != std::string::npos;) {
    xml.erase(at, 27);
  }
  makePackage(server.url(), {{"6-MoreGames-button.bmml", xml}});
  MoreGamesButtonLayer* list = build({entry("g0"), entry("g1")});
  EXPECT_EQ(pages().size(), 3u) << "head, one button page, end";
  EXPECT_TRUE(list->_buttonArray().empty());
  EXPECT_TRUE(logCapture->contains("holds no \"Button\"; no more pages"));
}

TEST_F(MoreGamesPagesTest, NoEntriesBuildHeadAndEndOnly) {
  MoreGamesButtonLayer* list = build({});
  EXPECT_EQ(pages().size(), 2u);
  EXPECT_EQ(list->buttonHeight(), 0);
  EXPECT_EQ(list->baseButtonCount(), 0);
}

}  // namespace
