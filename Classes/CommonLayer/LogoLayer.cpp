/*
 * Runs the start-up work of the first scene in two stages. The static set-up runs before the scene
 * exists, and a chain of steps runs once the entering transition ends and finishes with a fade to
 * a screen found by class name. The steps share state only through the user defaults.
 * loadBalsamiqFile writes the edition flag that skip later reads. loadSetting fills the options
 * and setDeviceLevel stores the speed class before the next screen is built. The sound switches
 * load only after the fade is requested, so nothing sounds on the logo itself.
 */
#include "LogoLayer.h"

#include "AdMenuManager.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCTransition.h"
#include "GameSound.h"
#include "GameVersionsController.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(LogoLayer, CCLayer)

namespace {

constexpr const char* kIsAllInOneKey = "IsAllInOne";
constexpr const char* kDeviceModelKey = "KEY_DEVICE_MODAL";
constexpr const char* kCpuLevelKey = "KEY_CPU_LEVEL";
constexpr const char* kStyleFile = "BalsamiqConfig.plist";

// The options screen's settings and their first-run values, in writing order.
struct DefaultSetting {
  const char* key;
  int value;
  bool isBool;
};
constexpr DefaultSetting kDefaultSettings[] = {
    {"GameInfoKey", 1, false},        {"ValidPosKey", 1, false},  {"ClockTimeKey", 0, false},
    {"LimitTimeKey", 0, false},       {"AddToTimeKey", 0, false}, {"CheckersForceJump", 0, false},
    {"GomokuOffsetSetting", 0, true},
};

// rfind from position 0 can only match at the start, so this is a prefix test; the first matching
// prefix ends the search.
bool startsWithAny(const std::string& text, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    if (text.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

}  // namespace

platform::Ptr<CCScene> LogoLayer::scene() {
  loadBalsamiqFile();
  auto scene = CCScene::node();
  auto layer = platform::makeObject<LogoLayer>();
  // A failed init still yields a scene, an empty one, never null.
  if (!layer->init()) return scene;
  scene->addChild(layer.get());
  return scene;
}

void LogoLayer::loadBalsamiqFile() {
  const platform::Bundle& bundle = platform::Bundle::mainBundle();
  // Rewritten from the bundle's info dictionary on every call, so the stored flag follows the
  // installed package rather than an earlier run.
  defaults().setBool(bundle.objectForInfoDictionaryKey(kIsAllInOneKey).boolValue(), kIsAllInOneKey);
  const bool tablet = platform::deviceUserInterfaceIdiom() == 1;
  CCBalsamiqLayer::setBalsamiqCommonDir(tablet ? "UI-Common-iPad" : "UI-Common");

  const platform::Value& config = bundle.objectForInfoDictionaryKey("BalsamiqConfig");
  const platform::Value* root = config.isDictionary() ? config.find("RootDir") : nullptr;
  // All-in-one on a tablet appends "-iPad" to RootDir, so "UI-Ludo" becomes "UI-Ludo-iPad", and a
  // missing RootDir gives plain "-iPad". Otherwise a tablet prefers "RootDir-iPad" and falls back
  // to RootDir.
  if (tablet && defaults().boolForKey(kIsAllInOneKey)) {
    CCBalsamiqLayer::setBalsamiqRootDir((root ? root->stringValue() : std::string()) + "-iPad");
  } else {
    const platform::Value* tabletRoot = tablet && config.isDictionary() ? config.find("RootDir-iPad") : nullptr;
    const platform::Value* chosen = tabletRoot ? tabletRoot : root;
    // When the chosen entry is not a string, the root dir is left unchanged; a non-string
    // "RootDir-iPad" is not replaced by RootDir.
    if (chosen && chosen->isString()) CCBalsamiqLayer::setBalsamiqRootDir(chosen->stringValue());
  }
  CCBalsamiqLayer::setBalsamiqConfigWithPropertyListFile(kStyleFile);
}

int LogoLayer::deviceLevelForMachine(const std::string& machine) {
  // Groups are tried in order: "iPhone2,1" gives 0, "iPhone3,1" gives 1, and "iPhone4,1" or an
  // empty name gives 2.
  if (startsWithAny(machine, {"iPod2", "iPhone1", "iPhone2"})) return 0;
  if (startsWithAny(machine, {"iPhone3,3", "iPhone3,1", "iPod4", "iPad1", "iPad2"})) return 1;
  return 2;
}

platform::Ptr<CCScene> LogoLayer::sceneOfLayerClass(const std::string& className) {
  // A name with no registered class gives null, and so does an instance that does not cast to
  // CCLayer; the caller decides what null means.
  const platform::ClassInfo* info = platform::ClassInfo::classNamed(className, CCLayer::staticClass());
  if (!info) return nullptr;
  auto layer = platform::ptr_cast<CCLayer>(info->createInstance());
  if (!layer) return nullptr;
  auto scene = CCScene::node();
  scene->addChild(layer.get());
  return scene;
}

bool LogoLayer::init() {
  if (!CCLayer::init()) return false;
  // The white backdrop is a full-screen colour layer added as a child.
  addChild(CCLayerColor::layerWithColor(ccColor4B{255, 255, 255, 255}).get());
  return true;
}

void LogoLayer::onEnterTransitionDidFinish() {
  // The base runs first so the layer is fully on stage before the steps below.
  CCLayer::onEnterTransitionDidFinish();
  copyAppFile();
  loadSetting();
  setDeviceLevel();
  // The reply comes later, on the main thread; nothing here waits for it.
  GameVersionsController::followConfigurationReplies();
  AdMenuManager::insert()->onStartLoadInfo();
  // Every step above writes its defaults first, because skip builds the next screen at once and
  // that screen reads them.
  skip();
}

void LogoLayer::copyAppFile() { AdMenuManager::insert()->onCopyAppFile(); }

void LogoLayer::loadSetting() {
  for (const DefaultSetting& setting : kDefaultSettings) {
    // A key that is already present keeps its value, whatever its type, so a user's choice
    // survives later launches.
    if (!defaults().objectForKey(setting.key).isNull()) continue;
    if (setting.isBool)
      defaults().setBool(setting.value != 0, setting.key);
    else
      defaults().setInteger(setting.value, setting.key);
  }
}

void LogoLayer::setDeviceLevel() {
  const platform::Value& stored = defaults().objectForKey(kDeviceModelKey);
  // An absent or non-string model becomes an empty name, which falls to level 2.
  const std::string machine = stored.isString() ? stored.stringValue() : std::string();
  const int level = deviceLevelForMachine(machine);
  defaults().setInteger(level, kCpuLevelKey);
  platform::logLine(platform::format("%d.DeviceName: %s", level, platform::shownInLog(machine).c_str()));
}

void LogoLayer::skip() {
  const bool allInOne = defaults().boolForKey(kIsAllInOneKey);
  // The edition flag here is the one loadBalsamiqFile stored when the scene was built.
  const std::string className = allInOne ? kAllInOneClass : kMainMenuClass;
  platform::Ptr<CCScene> next = sceneOfLayerClass(className);
  // Only the main-menu edition may stay on the logo; in the all-in-one edition a missing class
  // falls through to the assertion below.
  if (!next && !allInOne) {
    // A build without the menu screens stays on the logo rather than ending.
    platform::logLine(platform::format("LogoLayer: no screen class %s; staying on the logo", className.c_str()));
    return;
  }
  PLATFORM_ASSERT(next != nullptr, platform::format("GameMainLayer#%s %s is not respond to selector %s", "skip",
                                                    className.c_str(), "scene:"));
  CCDirector::sharedDirector()->replaceScene(CCTransitionFade::transitionWithDuration(kFadeDuration, next.get()).get());
  // setPlaySound runs before setBackSound. The latter loads the music switch and at once starts or
  // stops the background track.
  GameSound::instance()->setPlaySound();
  GameSound::instance()->setBackSound();
}
