// The More Games screen on a headless phone with the real layouts, its real
// list in its scroll layer, and the configuration client fetching images from
// the loopback server: what entering asks for, what leaving cancels and
// detaches, and where Back goes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AdMenuManager.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCLoadingBar.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScrollLayer.h"
#include "CCSprite.h"
#include "GameMainLayer.h"
#include "MoreGamesButtonLayer.h"
#include "MoreGamesLayer.h"
#include "ShellScreenFixture.h"
#include "platform/Bundle.h"
#include "platform/ImageIO.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using platform::Value;

namespace {

// The screen, keeping its Back button.
class ButtonsMoreGamesLayer : public MoreGamesLayer {
 public:
  static platform::Ptr<ButtonsMoreGamesLayer> node() { return create<ButtonsMoreGamesLayer>(); }
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override {
    if (name == "Back") back = button;
  }
  CCMenuItemButton* back = nullptr;
};

class MoreGamesLayerTest : public shelltest::ShellScreenFixture {
 protected:
  void SetUp() override {
    ShellScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(server_.start(served_.path()));
    platform::mainQueue().setOwnerThread(std::this_thread::get_id());
    fs::create_directories(platform::Paths::documentsDirectory() + "/" + AdMenuManager::moreGamesFamilyFolder());
  }
  void TearDown() override {
    ShellScreenFixture::TearDown();
    AdMenuManager::purgeSharedManager();
  }

  // A saved list of games named `stems` whose pictures (one colour) the
  // server holds in `folder`, asked for with the server's `behaviour` prefix
  // (a stall) when one is given.
  void savedList(const std::vector<std::string>& stems, const std::string& folder = "pics",
                 const std::string& behaviour = "") {
    Value::Array games;
    for (const std::string& stem : stems) {
      const std::string path = folder + "/" + stem + ".png";
      games.push_back(
          Value::Array{"Game" + stem, stem + ".png", "", "com.x." + stem, server_.url(behaviour + "/" + path)});
      writePicture(served_.file(AdMenuManager::resolutionName(path)));
    }
    ASSERT_TRUE(Value(Value::Dictionary{{"Version", 1}, {"MoreGame", games}})
                    .writeToFile(AdMenuManager::savedMoreGamesListPath()));
  }
  static void writePicture(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    platform::Image image;
    image.width = image.height = 120;
    for (int i = 0; i < image.width * image.height; ++i) image.rgba.insert(image.rgba.end(), {220, 40, 30, 255});
    ASSERT_TRUE(platform::writePng(path, image));
  }
  static std::string documentsImage(const std::string& stem) {
    return platform::Paths::documentsDirectory() + "/" + AdMenuManager::resolutionName(stem + ".png");
  }
  // Opens a new screen in place of whatever runs, without a transition.
  ButtonsMoreGamesLayer* open() {
    platform::Ptr<ButtonsMoreGamesLayer> layer = ButtonsMoreGamesLayer::node();
    EXPECT_NE(layer, nullptr);
    if (!layer) return nullptr;
    platform::Ptr<CCScene> scene = CCScene::node();
    scene->addChild(layer.get());
    if (!director->runningScene()) {
      runScene(scene.get());
    } else {
      director->replaceScene(scene.get());
      stepFrames(1);
    }
    return layer.get();
  }
  static MoreGamesButtonLayer* list(MoreGamesLayer* screen) { return screen->buttonLayer(); }
  // The games shown with their pictures, or (spinners) waiting behind one.
  static int count(MoreGamesButtonLayer* games, bool spinners) {
    int n = 0;
    if (spinners) {
      for (platform::Object* child : *games->scrollLayer()->children())
        n += dynamic_cast<CCLoadingBar*>(child) != nullptr;
    } else {
      for (const auto& button : games->_buttonArray()) n += button->visible();
    }
    return n;
  }
  // Runs frames until the client's requests are done.
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (client()->netWorkQueue().unfinishedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      platform::mainQueue().waitForTask(0.05);
      stepFrames(1);
    }
    EXPECT_EQ(client()->netWorkQueue().unfinishedCount(), 0u);
  }
  int requestsFor(const std::string& part) const {
    int n = 0;
    for (const std::string& line : server_.requests()) n += line.find(part) != std::string::npos;
    return n;
  }
  static AdMenuManager* client() { return AdMenuManager::insert(); }

  testsupport::TempDir served_;
  testsupport::LoopbackHttpServer server_;
};

TEST_F(MoreGamesLayerTest, EnteringFetchesMissingImagesOnlyWhileSomeAreUncounted) {
  struct Case {
    const char* name;
    bool status;  // what getMoreGamesStatus answers
    int requests, pictures, spinners;
  };
  for (const Case& c : {Case{"images missing", true, 2, 3, 0}, Case{"all counted", false, 0, 1, 2}}) {
    SCOPED_TRACE(c.name);
    AdMenuManager::purgeSharedManager();
    for (const char* stem : {"a", "b", "c"}) fs::remove(documentsImage(stem));
    // The server holds its answers a moment, so the spinners can be seen.
    savedList({"a", "b", "c"}, c.status ? "yes" : "no", "/stall/1");
    writePicture(documentsImage("a"));
    if (!c.status) client()->setTraverseImage(3);
    ASSERT_EQ(client()->getMoreGamesStatus(), c.status);

    MoreGamesLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    MoreGamesButtonLayer* games = list(screen);
    ASSERT_NE(games, nullptr);
    EXPECT_EQ(count(games, false), 1) << "the stored image shows at once";
    EXPECT_EQ(count(games, true), 2);
    EXPECT_EQ(client()->downLoadDelegate(), c.status ? games : nullptr);
    settle();
    stepFrames(2);
    EXPECT_EQ(requestsFor(c.status ? "/yes/" : "/no/"), c.requests);
    EXPECT_EQ(count(games, false), c.pictures);
    EXPECT_EQ(count(games, true), c.spinners);
  }
}

// Leaving cancels the queued image requests (number 5000), detaches the list
// from the client, and once the screen is gone a late link answer reaches
// nothing; the cut download leaves no image behind, so the next visit asks
// for it again.
TEST_F(MoreGamesLayerTest, LeavingCancelsDetachesAndLeavesNoPartialImage) {
  savedList({"slow"}, "pics", "/stall/1");
  MoreGamesLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  MoreGamesButtonLayer* games = list(screen);
  ASSERT_NE(games, nullptr);
  client()->setButtonLinkDelegate(games);  // as a tap on a game leaves it
  ASSERT_EQ(client()->netWorkQueue().unfinishedCount(), 1u);

  platform::Ptr<CCScene> next = CCScene::node();
  director->replaceScene(next.get());
  stepFrames(1);
  EXPECT_EQ(client()->netWorkQueue().unfinishedCount(), 0u);
  EXPECT_EQ(client()->downLoadDelegate(), nullptr);
  stepFrames(3);
  EXPECT_EQ(client()->buttonLinkDelegate(), nullptr) << "the list cleared itself when it went";
  EXPECT_FALSE(fs::exists(documentsImage("slow")));
  for (const auto& item : fs::directory_iterator(platform::Paths::documentsDirectory()))
    EXPECT_EQ(item.path().string().find("slow"), std::string::npos) << item.path();

  MoreGamesLayer* again = open();
  settle();
  EXPECT_TRUE(fs::exists(documentsImage("slow")));
  EXPECT_EQ(count(list(again), false), 1);
}

// A list longer than the screen takes: its first games show, in list order
// with the app's own game left out, and only they ask for their pictures; the
// others are left out with one log line, and the saved list stays whole.
TEST_F(MoreGamesLayerTest, ALongListShowsItsFirstGamesAndIsSavedWhole) {
  constexpr size_t kShown = AdMenuManager::kMostShownGames, kCut = 3;
  auto address = [&](const std::string& stem) { return server_.url("/none/" + stem + ".png"); };
  Value::Array games;
  for (size_t g = 0; g < kShown + kCut; ++g) {
    const std::string stem = "g" + std::to_string(g);
    games.push_back(Value::Array{"Game" + stem, stem + ".png", "", "com.x." + stem, address(stem)});
  }
  games.insert(games.begin() + 1, Value::Array{"GameOwn", "own.png", "",
                                               platform::Bundle::mainBundle().bundleIdentifier(), address("own")});
  const std::string path = AdMenuManager::savedMoreGamesListPath();
  ASSERT_TRUE(Value(Value::Dictionary{{"Version", 1}, {"MoreGame", games}}).writeToFile(path));
  const std::optional<std::vector<uint8_t>> saved = platform::readFileBytes(path, 1 << 20);
  ASSERT_TRUE(saved);

  MoreGamesLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  MoreGamesButtonLayer* shown = list(screen);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(logCapture->count(platform::format("MoreGamesButtonLayer: the list names %zu games; the first %zu show, "
                                               "%zu left out",
                                               kShown + kCut, kShown, kCut)),
            1);
  EXPECT_EQ(shown->moreGameCount(), static_cast<int32_t>(kShown));
  EXPECT_EQ(shown->_buttonArray().size(), kShown);
  ASSERT_EQ(shown->lableArray().size(), kShown);
  for (size_t k = 0; k < kShown; ++k) EXPECT_EQ(shown->lableArray()[k]->string(), "Gameg" + std::to_string(k));
  EXPECT_EQ(count(shown, true), static_cast<int>(kShown));

  settle();
  EXPECT_EQ(requestsFor("/none/"), static_cast<int>(kShown));
  auto requested = [&](const std::string& stem) {
    return requestsFor(AdMenuManager::resolutionName("/none/" + stem + ".png"));
  };
  EXPECT_EQ(requested("g" + std::to_string(kShown - 1)), 1);
  EXPECT_EQ(requested("g" + std::to_string(kShown)), 0);
  EXPECT_EQ(requested("own"), 0);
  EXPECT_EQ(platform::readFileBytes(path, 1 << 20), saved);
}

TEST_F(MoreGamesLayerTest, BackSlidesTheMenuInOnlyFromTheMenu) {
  for (int stored : {0, 1}) {
    SCOPED_TRACE(stored);
    defaults().setInteger(stored, "QuorvinMoreGames");
    ButtonsMoreGamesLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->back, nullptr);
    screen->back->activate();
    stepFrames(1, 0.02);
    EXPECT_EQ(transitionName(), stored == 0 ? "CCTransitionSlideInL" : "");
    finishTransition();
    EXPECT_EQ(find<GameMainLayer>() != nullptr, stored == 0);
    EXPECT_EQ(find<MoreGamesLayer>() != nullptr, stored != 0);
  }
}

TEST_F(MoreGamesLayerTest, ScreenshotWithPicturesAndSpinners) {
  savedList({"a", "b", "c"});
  writePicture(documentsImage("a"));
  writePicture(documentsImage("b"));
  client()->setTraverseImage(3);  // no downloads: c keeps its spinner
  MoreGamesLayer* screen = open();
  ASSERT_NE(screen, nullptr);
  stepFrames(3);
  const std::string shot = saveFrame("more-games-screen");
  EXPECT_TRUE(fs::exists(shot)) << shot;
  // The first game's picture in the middle of its button.
  CCMenuItemButton* first = list(screen)->_buttonArray().at(0).get();
  const CGSize size = first->contentSize();
  const CGPoint row = first->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
  expectPixel(static_cast<int>(row.x * 2), static_cast<int>(row.y * 2), {220, 40, 30, 255}, 2);
  EXPECT_EQ(count(list(screen), true), 1);
}

TEST(MoreGamesLayerRectTest, InsideIsStrict) {
  const CGPoint left = CGPointMake(0, 0), right = CGPointMake(10, 20);
  EXPECT_TRUE(MoreGamesLayer::isRectInside(CGPointMake(5, 5), left, right));
  for (CGPoint edge : {CGPointMake(0, 5), CGPointMake(10, 5), CGPointMake(5, 0), CGPointMake(5, 20)})
    EXPECT_FALSE(MoreGamesLayer::isRectInside(edge, left, right));
}

}  // namespace
