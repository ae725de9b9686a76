#include "MoreGamesLayer.h"

#include "AdMenuManager.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCScene.h"
#include "ChangeScene.h"
#include "GameMainLayer.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"

OBJECT_DEFINE_CLASS(MoreGamesLayer, BoardGameBaseLayer, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::ClickHandler, "onBackClick:", &MoreGamesLayer::onBackClick);
})

namespace {

std::string& buttonLayerClassName() {
  static std::string name = MoreGamesLayer::kButtonLayerClass;
  return name;
}

}  // namespace

MoreGamesLayer::~MoreGamesLayer() = default;

platform::Ptr<CCScene> MoreGamesLayer::scene() {
  return sceneWithLayer(create<MoreGamesLayer>().get(), "the more-games screen");
}

void MoreGamesLayer::setButtonLayerClassName(const std::string& name) {
  buttonLayerClassName() = name.empty() ? kButtonLayerClass : name;
}

bool MoreGamesLayer::init() {
  if (!BoardGameBaseLayer::init()) return false;
  const CGSize size = CCDirector::sharedDirector()->winSize();
  const bool portrait = size.width < size.height;
  platform::Ptr<CCBalsamiqLayer> back =
      CCBalsamiqLayer::layerWithBalsamiqFile(portrait ? "6-MoreGames.bmml" : "6-MoreGames-Landscape.bmml", this, this);
  if (!back) return false;
  addChild(back.get());
  loadButtonDate();
  platform::Ptr<CCBalsamiqLayer> front = CCBalsamiqLayer::layerWithBalsamiqFile(
      portrait ? "6-MoreGamesScene.bmml" : "6-MoreGamesScene-Landscape.bmml", this, this);
  if (!front) return false;
  addChild(front.get());
  setIsTouchEnabled(true);
  return true;
}

void MoreGamesLayer::loadButtonDate() {
  // A missing or unreadable list leaves the list without entries.
  const std::optional<platform::Value> list = platform::Value::fromFile(AdMenuManager::savedMoreGamesListPath());
  const platform::Value entries = list ? (*list)["MoreGame"] : platform::Value();
  const platform::ClassInfo* cls = platform::ClassInfo::classNamed(buttonLayerClassName(), CCLayer::staticClass());
  platform::Ptr<platform::Object> made = cls ? cls->createInstance() : nullptr;
  auto* layer = dynamic_cast<CCLayer*>(made.get());
  if (!layer || !layer->respondsToSelector("set_buttonInfo:", platform::Purpose::Callback) ||
      !layer->respondsToSelector("loadButtonInfo", platform::Purpose::Callback)) {
    platform::logLine("MoreGamesLayer: no list layer of the class " + buttonLayerClassName());
    return;
  }
  setButtonLayer(layer);
  layer->performSelector("set_buttonInfo:", platform::Purpose::Callback, {entries});
  layer->performSelector("loadButtonInfo", platform::Purpose::Callback);
  addChild(layer);
}

DownLoadLayerDelegate* MoreGamesLayer::listDelegate() const {
  return dynamic_cast<DownLoadLayerDelegate*>(buttonLayer_.get());
}

// Only the downloads: the base's entering step (the match manager taking the
// game network's callbacks) is not run on this screen.
void MoreGamesLayer::onEnterTransitionDidFinish() {
  AdMenuManager* client = AdMenuManager::insert();
  if (!client->getMoreGamesStatus()) return;
  client->setDownLoadDelegate(listDelegate());
  client->onDownloadMoregamesResources();
}

void MoreGamesLayer::onExit() {
  AdMenuManager* client = AdMenuManager::insert();
  client->stopAssignLoadDown(kImageRequestNumber);
  client->setDownLoadDelegate(nullptr);
  BoardGameBaseLayer::onExit();
}

void MoreGamesLayer::onBackClick(CCMenuItem*) {
  if (platform::UserDefaults::standardUserDefaults().integerForKey(executableKey(kMoreGamesKeyFormat)) != 0) return;
  platform::Ptr<CCScene> menu = GameMainLayer::scene();
  if (menu) ChangeScene::sharedChangeScene()->replaceSceneL(menu.get());
}

bool MoreGamesLayer::isRectInside(CGPoint point, CGPoint leftPoint, CGPoint rightPoint) {
  return point.x > leftPoint.x && point.y > leftPoint.y && point.x < rightPoint.x && point.y < rightPoint.y;
}
