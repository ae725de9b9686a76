/*
 * Runs the main menu. init signs in once, builds the layout (whose creation callbacks hide buttons
 * and capture the badge sprite) and then checks the saved more-games list. On entering, it asks
 * the version controller whether an update notice is due and routes the three answers back through
 * the selectors registered below. Each navigation handler first detaches from the ad client, then
 * writes what the next screen reads from the user defaults, then slides that screen in. The
 * all-in-one edition skips the ad client and the update notice, and its back button leads to the
 * game list.
 */
#include "GameMainLayer.h"

#include "AdMenuManager.h"
#include "CCBalsamiqLayer.h"
#include "CCBalsamiqScene.h"
#include "CCDirector.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCSprite.h"
#include "ChangeScene.h"
#include "GameCommonView.h"
#include "GameKitFacade.h"
#include "GameKitHelper.h"
#include "GameVersionsController.h"
#include "MoreGamesLayer.h"
#include "OptionLayer.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/UIAlertView.h"
#include "platform/URLOpener.h"
#include "platform/UserDefaults.h"

// Click handlers are found by these names from the layout's buttons, and the update callbacks by
// the names passed to setDelegate, so a renamed method must be renamed here as well.
OBJECT_DEFINE_CLASS(GameMainLayer, BoardGameBaseLayer, [](platform::ClassInfo& c) {
  using platform::Purpose;
  c.addMethod(Purpose::ClickHandler, "onPvcPlayClick:", &GameMainLayer::onPvcPlayClick);
  c.addMethod(Purpose::ClickHandler, "onPvpPlayClick:", &GameMainLayer::onPvpPlayClick);
  c.addMethod(Purpose::ClickHandler, "onBluetoothPlayClick:", &GameMainLayer::onBluetoothPlayClick);
  c.addMethod(Purpose::ClickHandler, "onInternetPlayClick:", &GameMainLayer::onInternetPlayClick);
  c.addMethod(Purpose::ClickHandler, "onNextPlayClick:", &GameMainLayer::onNextPlayClick);
  c.addMethod(Purpose::ClickHandler, "onSettingClick:", &GameMainLayer::onSettingClick);
  c.addMethod(Purpose::ClickHandler, "onMoreGamesClick:", &GameMainLayer::onMoreGamesClick);
  c.addMethod(Purpose::ClickHandler, "onMainBackClick:", &GameMainLayer::onMainBackClick);
  c.addMethod(Purpose::Callback, "onOkClick", &GameMainLayer::onOkClick);
  c.addMethod(Purpose::Callback, "onRemindClick", &GameMainLayer::onRemindClick);
  c.addMethod(Purpose::Callback, "onCancelClick", &GameMainLayer::onCancelClick);
})

namespace {

constexpr int16_t kModeComputer = 0;
constexpr int16_t kModeOneDevice = 1;
constexpr int16_t kModeBluetooth = 2;
constexpr int16_t kModeGameNetwork = 3;
constexpr int16_t kModeNextGame = 7;

std::string localized(const std::string& key) { return platform::Bundle::mainBundle().localizedStringForKey(key, ""); }

}  // namespace

GameMainLayer::~GameMainLayer() = default;

platform::Ptr<CCScene> GameMainLayer::scene() { return sceneWithLayer(create<GameMainLayer>().get(), "the main menu"); }

bool GameMainLayer::isAllInOne() { return platform::UserDefaults::standardUserDefaults().boolForKey("IsAllInOne"); }

void GameMainLayer::signInOnce() {
  // The flag is set before anything else, so a menu built later in the same process never asks
  // again.
  static bool asked = false;
  if (asked) return;
  asked = true;
  // The facade becomes the game network's delegate when it is made: made
  // here, before any screen has entered, it hears the sign-in and then gives
  // way to the match manager instead of taking the network from it later.
  GameKitFacade::instance();
  const platform::Value& settings = platform::Bundle::mainBundle().objectForInfoDictionaryKey("Game Settings");
  const platform::Value* gameCenter = settings.isDictionary() ? settings.find("GameCenter") : nullptr;
  // Example: a "Game Settings" dictionary without "GameCenter" means no sign-in. With no
  // dictionary at all, sign-in is wanted unless the edition is all-in-one.
  const bool wanted = settings.isDictionary() ? gameCenter && gameCenter->boolValue() : !isAllInOne();
  if (wanted) GameKitHelper::sharedGameKitHelper()->authenticateLocalPlayer();
}

bool GameMainLayer::init() {
  signInOnce();
  if (!BoardGameBaseLayer::init()) return false;
  platform::Ptr<CCBalsamiqLayer> layout = CCBalsamiqLayer::layerWithBalsamiqFile(kLayoutFile, this, this);
  if (!layout) return false;
  addChild(layout.get());
  // This must follow the layout build: imageMoregamesNew_ is set only by onImageCreated during
  // that build, and the check does nothing without it.
  onLoadGamesNewRemarks();
  alertView_ = GameCommonView::node();
  return true;
}

void GameMainLayer::onImageCreated(CCSprite* sprite, const std::string& name) {
  if (name != "image_moregames_new") return;
  imageMoregamesNew_ = sprite;
  // Hidden until onLoadGamesNewRemarks finds a row marked new.
  sprite->setOpacity(0);
}

void GameMainLayer::onButtonCreated(CCMenuItemButton* button, const std::string& name) {
  if (name == "MoreGames" && isAllInOne()) button->setVisible(false);
  if (name == "MainBack" && !isAllInOne()) button->setVisible(false);
}

void GameMainLayer::onEnterTransitionDidFinish() {
  BoardGameBaseLayer::onEnterTransitionDidFinish();
  // The all-in-one edition neither registers with the ad client nor offers the update notice.
  if (isAllInOne()) return;
  AdMenuManager::insert()->setDownLoadDelegate(this);
  if (!GameVersionsController::insert()->isVersionsCmp()) {
    loadSetting();
    return;
  }
  // These names must match the Callback methods registered above; otherwise GameCommonView logs
  // the name and does nothing.
  alertView_->setDelegate(this, "onOkClick", "onCancelClick", "onRemindClick");
  alertView_->initWithTitle(localized("AlertUpdateToLatestVersion"), std::nullopt, localized("AlertCancel"),
                            localized("AlertUpdate"), localized("AlertRemind"));
  alertView_->showAlertView();
}

void GameMainLayer::loadSetting() {
  GameVersionsController::followConfigurationReplies();
  AdMenuManager::insert()->loadMenuAdSetting();
}

// The notice stays due, and the client is not asked to go on on this visit.
void GameMainLayer::onOkClick() {
  const std::string& address = AdMenuManager::insert()->updateVersionsURL();
  platform::logLine(platform::addressInLog(address));
  platform::URLOpener::shared().openURL(address);
}

void GameMainLayer::onRemindClick() { loadSetting(); }

void GameMainLayer::onCancelClick() {
  // Calls UpdateVersions on the version controller before reloading the settings; the remind
  // answer only reloads.
  GameVersionsController::insert()->UpdateVersions();
  loadSetting();
}

void GameMainLayer::onPvcPlayClick(CCMenuItem*) { intoNextScene(kModeComputer); }
void GameMainLayer::onPvpPlayClick(CCMenuItem*) { intoNextScene(kModeOneDevice); }
void GameMainLayer::onBluetoothPlayClick(CCMenuItem*) { intoNextScene(kModeBluetooth); }

void GameMainLayer::onInternetPlayClick(CCMenuItem*) {
  if (GameKitFacade::instance()->isAuthenticated()) {
    intoNextScene(kModeGameNetwork);
    return;
  }
  // The alert has no delegate, so dismissing it calls nothing and the user stays on the menu.
  platform::UIAlertView::alertWithTitle(kGameCenterUnavailable, std::nullopt, nullptr, "OK", {})->show();
}

void GameMainLayer::onNextPlayClick(CCMenuItem*) { intoGameGamesScene(); }

void GameMainLayer::intoNextScene(int16_t mode) {
  // Order: detach from the ad client, store the mode the set-up screen reads, then build and slide
  // in that screen.
  cleanAdMenuSetting();
  storePlayMode(mode);
  ChangeScene::sharedChangeScene()->replaceSceneR(onJoinSetting().get());
}

void GameMainLayer::intoGameGamesScene() {
  cleanAdMenuSetting();
  storePlayMode(kModeNextGame);
  // The all-in-one edition uses the selected game's set-up screen; otherwise the screen named
  // after the executable is used.
  const std::string name = isAllInOne() ? selectedGameName() : platform::Bundle::mainBundle().executableName();
  ChangeScene::sharedChangeScene()->replaceSceneR(settingScene(name, "intoGameGamesScene").get());
}

platform::Ptr<CCScene> GameMainLayer::onJoinSetting() { return settingScene(selectedGameName(), "onJoinSetting"); }

void GameMainLayer::onSettingClick(CCMenuItem*) {
  // Tells the options screen it was opened from the main menu, under a key built from the
  // executable name.
  platform::UserDefaults::standardUserDefaults().setInteger(OptionLayer::kFromMainMenu,
                                                            executableKey(OptionLayer::kSettingKeyFormat));
  cleanAdMenuSetting();
  platform::Ptr<CCScene> options = OptionLayer::scene();
  // If the scene cannot be built the menu stays, though it is already detached from the ad client.
  if (!options) return;
  ChangeScene::sharedChangeScene()->replaceSceneR(options.get());
}

void GameMainLayer::onMoreGamesClick(CCMenuItem*) {
  platform::UserDefaults::standardUserDefaults().setInteger(0, executableKey(MoreGamesLayer::kMoreGamesKeyFormat));
  cleanAdMenuSetting();
  platform::Ptr<CCScene> moreGames = MoreGamesLayer::scene();
  if (!moreGames) return;
  ChangeScene::sharedChangeScene()->replaceSceneR(moreGames.get());
}

void GameMainLayer::cleanAdMenuSetting() {
  if (isAllInOne()) return;
  AdMenuManager* client = AdMenuManager::insert();
  client->closeCustomizeAds();
  client->setDownLoadDelegate(nullptr);
}

// The rows are walked from the last to the first; a row without a NEW flag
// ends the walk, so only new rows behind the last such row show the badge.
void GameMainLayer::onLoadGamesNewRemarks() {
  if (!imageMoregamesNew_) return;
  const std::optional<platform::Value> list = platform::Value::fromFile(AdMenuManager::savedMoreGamesListPath());
  if (!list) return;
  const platform::Value::Array& rows = (*list)["MoreGame"].asArray();
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    // Example: with rows [A new, B with four columns, C not new], C is read, B stops the walk and
    // A is never read, so no badge shows.
    if (row->size() < 6) break;
    // A match sets the badge but the walk goes on; later matches only set it again.
    if ((*row)[5].boolValue()) imageMoregamesNew_->setOpacity(255);
  }
}

void GameMainLayer::onMainBackClick(CCMenuItem* sender) {
  // Disabled so that a second tap cannot start another scene replacement.
  if (sender) sender->setIsEnabled(false);
  onBackCommand();
}

void GameMainLayer::onBackCommand() {
  if (isAllInOne()) {
    CCBalsamiqLayer::deleteBalsamiqSelectDir();
    const CGSize size = CCDirector::sharedDirector()->winSize();
    // The game list's layer class is picked by orientation: a portrait window gets
    // "AllInOneLayer".
    const char* listClass = size.width < size.height ? "AllInOneLayer" : "JumpAllInOneLayer";
    platform::Ptr<CCScene> list = sceneOfLayerClass(listClass, "onBackCommand", "GameMainLayer Back()");
    CCDirector::sharedDirector()->replaceScene(list.get());
    return;
  }
  platform::Ptr<CCScene> menu = scene();
  // When the new menu cannot be built, the current scene stays.
  if (menu) CCDirector::sharedDirector()->replaceScene(menu.get());
}

void GameMainLayer::onReceivedData(const platform::Value::Data& data, const std::string&) {
  // Only the byte count is logged, never the contents.
  platform::logLine(platform::format("onReceivedData = <%zu bytes>, length = %zu", data.size(), data.size()));
}
