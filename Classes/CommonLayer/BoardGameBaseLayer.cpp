/*
 * BoardGameBaseLayer makes each screen the match manager's delegate in init and drives match
 * handling through one flag. An invitation sets the flag, and only a match found while it is set
 * leads to the set-up scene. Cancelling or losing a player stops the match and clears the flag.
 * The static helpers build keys from the executable name and find a layer class by name. They then
 * make an instance and wrap it in a new CCBalsamiqScene.
 */
#include "BoardGameBaseLayer.h"

#include "CCBalsamiqScene.h"
#include "CCDirector.h"
#include "GameMatchManager.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(BoardGameBaseLayer, CCLayer)

platform::Ptr<CCScene> BoardGameBaseLayer::scene() { return CCScene::node(); }

bool BoardGameBaseLayer::init() {
  if (!CCLayer::init()) return false;
  GameMatchManager::instance()->setDelegate(this);
  return true;
}

void BoardGameBaseLayer::onEnterTransitionDidFinish() {
  CCLayer::onEnterTransitionDidFinish();
  // This runs once the entering transition ends, not in init.
  GameMatchManager::instance()->setGameKitHelperDelegate();
}

void BoardGameBaseLayer::onUserInviteMatch() { isInvitationFromOtherPlayer_ = true; }

void BoardGameBaseLayer::onMatchFound() {
  // A match the user did not start by accepting an invitation is ignored here.
  if (!isInvitationFromOtherPlayer_) return;
  const std::string className = selectedGameName() + "SettingLayer";
  // The class is checked before the flag is cleared or the mode stored.
  requireLayerClass(className, "onMatchFound", "scene:");
  isInvitationFromOtherPlayer_ = false;
  // The set-up screen reads the play mode while it is made: store it first.
  storePlayMode(kInvitationMode);
  platform::Ptr<CCScene> next = sceneOfLayerClass(className, "onMatchFound", "scene:");
  CCDirector::sharedDirector()->replaceScene(next.get());
}

void BoardGameBaseLayer::onUserCancleMatch() {
  // The flag is cleared so that a later found match does not open the set-up screen.
  GameMatchManager::instance()->stopMatch();
  isInvitationFromOtherPlayer_ = false;
}

void BoardGameBaseLayer::onPlayerConnected(const std::string&) {}

void BoardGameBaseLayer::onPlayerDisconnected(const std::string&) {
  GameMatchManager::instance()->stopMatch();
  isInvitationFromOtherPlayer_ = false;
}

void BoardGameBaseLayer::onReceivedData(const platform::Value::Data&, const std::string&) {}

std::string BoardGameBaseLayer::executableKey(const std::string& format) {
  std::string key = format;
  const size_t at = key.find("%@");
  // Only the first "%@" is replaced: "%@Name" with executable "Quorvin" gives "QuorvinName". A
  // format without "%@" comes back unchanged.
  if (at != std::string::npos) key.replace(at, 2, platform::Bundle::mainBundle().executableName());
  return key;
}

std::string BoardGameBaseLayer::selectedGameName() {
  const platform::Value stored = platform::UserDefaults::standardUserDefaults().objectForKey(executableKey("%@Name"));
  // A stored value that is not a string, or is empty, falls back to the executable name.
  if (stored.isString() && !stored.asString().empty()) return stored.asString();
  return platform::Bundle::mainBundle().executableName();
}

platform::Ptr<CCScene> BoardGameBaseLayer::settingScene(const std::string& gameName, const std::string& method) {
  return sceneOfLayerClass(gameName + "SettingLayer", method, "scene:");
}

const platform::ClassInfo* BoardGameBaseLayer::requireLayerClass(const std::string& className, const std::string& method,
                                                                 const std::string& selector) {
  const platform::ClassInfo* cls = platform::ClassInfo::classNamed(className, CCLayer::staticClass());
  PLATFORM_ASSERT(cls != nullptr, platform::format("GameMainLayer#%s %s is not respond to selector %s", method.c_str(),
                                                   className.c_str(), selector.c_str()));
  return cls;
}

platform::Ptr<CCScene> BoardGameBaseLayer::sceneOfLayerClass(const std::string& className, const std::string& method,
                                                             const std::string& selector) {
  const platform::ClassInfo* cls = requireLayerClass(className, method, selector);
  // The made object may not be a CCLayer; the cast checks that before it goes into a scene.
  platform::Ptr<platform::Object> made = cls->createInstance();
  auto* layer = dynamic_cast<CCLayer*>(made.get());
  PLATFORM_ASSERT(layer != nullptr, platform::format("GameMainLayer#%s %s is not respond to selector %s",
                                                     method.c_str(), className.c_str(), selector.c_str()));
  // If the assertion lets execution go on, a null layer reaches sceneWithLayer, which logs and
  // returns null.
  return sceneWithLayer(layer, className);
}

platform::Ptr<CCScene> BoardGameBaseLayer::sceneWithLayer(CCLayer* layer, const std::string& what) {
  if (!layer) {
    platform::logLine("BoardGameBaseLayer: " + what + " cannot be built");
    return nullptr;
  }
  platform::Ptr<CCBalsamiqScene> scene = CCBalsamiqScene::node();
  scene->addChild(layer);
  return scene;
}

void BoardGameBaseLayer::storePlayMode(int16_t mode) {
  // After onMatchFound, readers of this key see 4.
  platform::UserDefaults::standardUserDefaults().setInteger(mode, kPlayerModalKey);
}
