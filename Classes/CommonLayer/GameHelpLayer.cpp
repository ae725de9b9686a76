/*
 * Builds the help screen from a layout file and fills the layout's web view with an HTML page read
 * from the app package. The page path comes from the executable name and a screened language code,
 * with the language-free page as fallback. The page is loaded with its folder as base, so relative
 * links in it resolve there.
 */
#include "GameHelpLayer.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "CCBalsamiqLayer.h"
#include "CCBalsamiqScene.h"
#include "CCDirector.h"
#include "CCMenuItem.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/UIWebView.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(GameHelpLayer, BoardGameBaseLayer, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::ClickHandler, "onBackClick:", &GameHelpLayer::onBackClick);
})

namespace {

constexpr float kTabletPageScale = 2.0f;

bool isSafeLanguageCode(const std::string& code) {
  if (code.empty()) return false;
  // Only ASCII letters, digits, '_' and '-' pass, so the code cannot put a path separator or a dot
  // into the page name.
  for (char ch : code) {
    const bool ok =
        (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!ok) return false;
  }
  return true;
}

// The first preferred language when it may be part of a file name, else "".
std::string preferredLanguage() {
  const platform::Value::Array languages = platform::UserDefaults::standardUserDefaults().arrayForKey("AppleLanguages");
  // A missing array or a first entry that is not a string yields no language.
  if (languages.empty() || !languages[0].isString()) return "";
  const std::string& code = languages[0].asString();
  if (isSafeLanguageCode(code)) return code;
  platform::logLine("GameHelpLayer: language code refused for the help page");
  return "";
}

std::string helpFolder() {
  return platform::Bundle::mainBundle().resourcePath() + "/UI-Common-" + GameHelpLayer::gameKey();
}

}  // namespace

platform::Ptr<CCScene> GameHelpLayer::scene() {
  return sceneWithLayer(create<GameHelpLayer>().get(), "the help screen");
}

bool GameHelpLayer::init() { return BoardGameBaseLayer::init() && createHelpLayer(); }

bool GameHelpLayer::createHelpLayer() {
  const CGSize size = CCDirector::sharedDirector()->winSize();
  // A portrait window picks the portrait layout; a square one falls to the landscape file.
  const char* file = size.height > size.width ? "5-help-background.bmml" : "5-help-background-landscape.bmml";
  platform::Ptr<CCBalsamiqLayer> layout = CCBalsamiqLayer::layerWithBalsamiqFile(file, this, this);
  if (!layout) return false;
  addChild(layout.get(), 0);
  return true;
}

std::string GameHelpLayer::gameKey() {
  std::string name = platform::Bundle::mainBundle().executableName();
  // Example: "GameHD" gives "Game", and a name of just "HD" gives an empty key.
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, "HD") == 0) name.resize(name.size() - 2);
  return name;
}

std::optional<std::string> GameHelpLayer::helpPagePath() {
  namespace fs = std::filesystem;
  const std::string folder = helpFolder();
  const std::string language = preferredLanguage();
  std::error_code error;
  if (!language.empty()) {
    // Example: language "fr" tries "<folder>/Gamefr.html" before "<folder>/Game.html".
    const std::string page = folder + "/" + gameKey() + language + ".html";
    if (fs::is_regular_file(page, error)) return page;
  }
  const std::string page = folder + "/" + gameKey() + ".html";
  if (fs::is_regular_file(page, error)) return page;
  return std::nullopt;
}

void GameHelpLayer::onWebViewCreated(platform::UIWebView* webView, const std::optional<std::string>& name) {
  // Only the web view named HelpCanvas is filled; an unnamed one (nullopt) never compares equal.
  if (!webView || name != kCanvasName) return;
  if (std::optional<std::string> path = helpPagePath()) {
    std::ifstream file(*path, std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    webView->loadHTMLString(html, helpFolder());
  } else {
    platform::logLine("GameHelpLayer: no help page in " + helpFolder());
  }
  // A clear, non-opaque view lets the layout show behind the page. This is applied even when no
  // page was found.
  webView->setBackgroundColor(platform::Color{0, 0, 0, 0});
  webView->setOpaque(false);
  if (platform::deviceUserInterfaceIdiom() == 1) webView->setTransformScale(kTabletPageScale);
}

void GameHelpLayer::onBackClick(CCMenuItem* sender) {
  if (sender) {
    // Disabling the button first stops a second tap from popping a second scene; a null sender
    // still pops.
    if (!sender->isEnabled()) return;
    sender->setIsEnabled(false);
  }
  CCDirector::sharedDirector()->popScene();
}
