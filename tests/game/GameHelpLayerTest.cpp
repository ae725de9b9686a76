// The help screen over the real layout and help pages: the page in the
// preferred language with a fallback to the page without language, a
// language code that could leave the help folder refused, the page drawn
// twice as large on a tablet, and the back button popping once.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "CCMenuEX/CCMenuItemButton.h"
#include "GameHelpLayer.h"
#include "ShellScreenFixture.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UIWebView.h"

namespace {

// The help screen, keeping its web view and buttons.
class RecordingHelpLayer : public GameHelpLayer {
 public:
  static platform::Ptr<RecordingHelpLayer> node() { return create<RecordingHelpLayer>(); }
  void onWebViewCreated(platform::UIWebView* view, const std::optional<std::string>& name) override {
    if (name == kCanvasName) webView = view;
    GameHelpLayer::onWebViewCreated(view, name);
  }
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override { buttons[name] = button; }
  platform::UIWebView* webView = nullptr;
  std::map<std::string, CCMenuItemButton*> buttons;
};

const std::string kHelpFolder = std::string(QUORVIN_SOURCE_DIR) + "/Resources/UI-Common-Quorvin";

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class GameHelpLayerTest : public shelltest::ShellScreenFixture {
 protected:
  void TearDown() override {
    platform::Device::resetConfiguration();
    ShellScreenFixture::TearDown();
  }
  // A running game scene with the help pushed over it.
  RecordingHelpLayer* openFromGame() {
    platform::Ptr<RecordingHelpLayer> layer = RecordingHelpLayer::node();
    pushOverGame(layer.get());
    return layer.get();
  }
  void setLanguage(const std::string& code) {
    defaults().setObject(platform::Value(platform::Value::Array{code}), "AppleLanguages");
  }
};

TEST_F(GameHelpLayerTest, ShowsThePageOfThePreferredLanguageOrThePageWithoutLanguage) {
  ASSERT_FALSE(std::ifstream(kHelpFolder + "/Quorvinen.html").good()) << "English is the page without language";
  struct Case {
    const char* language;
    const char* page;
    bool refused;
  };
  const Case cases[] = {
      {"de", "Quorvinde.html", false},
      {"en", "Quorvin.html", false},
      {"zh-Hans", "Quorvin.html", false},
      {"", "Quorvin.html", true},
      {"../../UI-Common-Quorvin/Quorvinde", "Quorvin.html", true},
      {"de/../de", "Quorvin.html", true},
      {"de.html\n", "Quorvin.html", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    setLanguage(c.language);
    logCapture->clear();
    RecordingHelpLayer* help = openFromGame();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->webView, nullptr);
    EXPECT_EQ(help->webView->loadedHTML(), readFile(kHelpFolder + "/" + c.page));
    EXPECT_EQ(help->webView->baseFolder(), kHelpFolder);
    EXPECT_FALSE(help->webView->isOpaque());
    EXPECT_EQ(help->webView->backgroundColor().alpha, 0);
    EXPECT_EQ(logged("GameHelpLayer: language code refused for the help page"), c.refused);
    director->popScene();
    stepFrames(2);
  }
}

TEST_F(GameHelpLayerTest, ThePageIsDrawnTwiceAsLargeOnATablet) {
  struct Case {
    platform::UserInterfaceIdiom idiom;
    float scale;
  };
  for (const Case& c : {Case{platform::UserInterfaceIdiom::Phone, 1}, Case{platform::UserInterfaceIdiom::Pad, 2}}) {
    SCOPED_TRACE(c.scale);
    platform::Device::configure(c.idiom);
    RecordingHelpLayer* help = openFromGame();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->webView, nullptr);
    EXPECT_EQ(help->webView->transformScale(), c.scale);
    director->popScene();
    stepFrames(2);
  }
}

TEST_F(GameHelpLayerTest, TwoQuickBackClicksPopOnlyOnce) {
  RecordingHelpLayer* help = openFromGame();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(help->buttons.count("Back"));
  CCMenuItemButton* back = help->buttons["Back"];
  const int before = clicks;
  back->activate();
  back->activate();
  stepFrames(2);
  EXPECT_EQ(director->runningScene(), game.get());
  EXPECT_GE(clicks - before, 1);
}

}  // namespace

namespace {

TEST(GameHelpLayerKeyTest, AnExecutableEndingInHDUsesTheNameWithoutIt) {
  struct Case {
    const char* executable;
    const char* key;
  };
  for (const Case& c : {Case{"QuorvinHD", "Quorvin"}, Case{"Quorvin", "Quorvin"}, Case{"QuorvinHd", "QuorvinHd"}}) {
    SCOPED_TRACE(c.executable);
    testsupport::ScopedAppHome home;
    testsupport::TempDir package;
    package.write("Resources/Info.plist",
                  std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
                              "<string>") +
                      c.executable + "</string></dict></plist>");
    const std::string page =
        package.write("Resources/UI-Common-" + std::string(c.key) + "/" + c.key + ".html", "<p>x</p>");
    platform::Bundle::overrideResourcePath(package.file("Resources"));
    EXPECT_EQ(GameHelpLayer::gameKey(), c.key);
    EXPECT_EQ(GameHelpLayer::helpPagePath(), std::optional<std::string>(page));
    platform::Bundle::overrideResourcePath("");
  }
}

}  // namespace
