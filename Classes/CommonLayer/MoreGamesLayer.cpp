/*
 * Builds the more-games screen in three stacked parts: a back layout, the list layer built from
 * the saved more-games file, and a front layout, chosen for portrait or landscape. The list is
 * tied to the configuration client's image downloads only between the entering transition and
 * onExit. Back returns to the main menu unless a per-executable user-defaults value holds it.
 */
#include "MoreGamesLayer.h"

#include "AdMenuManager.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCScene.h"
#include "ChangeScene.h"
#include "GameMainLayer.h"
#include "MoreGamesButtonLayer.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"

OBJECT_DEFINE_CLASS(MoreGamesLayer, BoardGameBaseLayer, [](platform::ClassInfo& c) {
  // Registers the handler under the selector name "onBackClick:" so a layout's Back button can be
  // bound to it by name.
  c.addMethod(platform::Purpose::ClickHandler, "onBackClick:", &MoreGamesLayer::onBackClick);
})

MoreGamesLayer::~MoreGamesLayer() = default;

platform::Ptr<CCScene> MoreGamesLayer::scene() {
  return sceneWithLayer(create<MoreGamesLayer>().get(), "the more-games screen");
}

bool MoreGamesLayer::init() {
  if (!BoardGameBaseLayer::init()) return false;
  const CGSize size = CCDirector::sharedDirector()->winSize();
  // A square window counts as landscape, because only a width strictly below the height picks
  // portrait.
  const bool portrait = size.width < size.height;
  platform::Ptr<CCBalsamiqLayer> back =
      CCBalsamiqLayer::layerWithBalsamiqFile(portrait ? "6-MoreGames.bmml" : "6-MoreGames-Landscape.bmml", this, this);
  // Returning false here leaves scene() without a screen, and it logs that case.
  if (!back) return false;
  addChild(back.get());
  // The order of addChild sets the drawing order: the list goes above the back layout and below
  // the front layout, which covers what scrolls outside the list area.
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
  platform::Ptr<MoreGamesButtonLayer> layer = MoreGamesButtonLayer::node();
  if (!layer) return;
  // The field is set before the list loads, so buttonLayer() already returns the list when it is
  // still empty.
  setButtonLayer(layer.get());
  layer->set_buttonInfo(entries);
  // A list without pages still stands, empty, so that the screen opens.
  layer->loadButtonInfo();
  addChild(layer.get());
}

void MoreGamesLayer::setButtonLayer(MoreGamesButtonLayer* layer) { buttonLayer_ = layer; }

// Only the downloads: the base's entering step (the match manager taking the
// game network's callbacks) is not run on this screen.
void MoreGamesLayer::onEnterTransitionDidFinish() {
  AdMenuManager* client = AdMenuManager::insert();
  // When the client reports no more-games status, no delegate is set and no download starts.
  if (!client->getMoreGamesStatus()) return;
  client->setDownLoadDelegate(buttonLayer_.get());
  client->onDownloadMoregamesResources();
}

void MoreGamesLayer::onExit() {
  AdMenuManager* client = AdMenuManager::insert();
  // Request 5000 is stopped before the delegate is cleared, so no image is delivered to a list
  // that is leaving the stage.
  client->stopAssignLoadDown(kImageRequestNumber);
  client->setDownLoadDelegate(nullptr);
  BoardGameBaseLayer::onExit();
}

void MoreGamesLayer::onBackClick(CCMenuItem*) {
  // executableKey fills the "%@" with the executable name; any value other than 0 keeps Back
  // inert.
  if (platform::UserDefaults::standardUserDefaults().integerForKey(executableKey(kMoreGamesKeyFormat)) != 0) return;
  platform::Ptr<CCScene> menu = GameMainLayer::scene();
  // When the main menu cannot be built, the screen stays.
  if (menu) ChangeScene::sharedChangeScene()->replaceSceneL(menu.get());
}

bool MoreGamesLayer::isRectInside(CGPoint point, CGPoint leftPoint, CGPoint rightPoint) {
  // All four comparisons are strict, so a point on an edge is outside. The corners must be passed
  // lower-left first, or no point is ever inside.
  return point.x > leftPoint.x && point.y > leftPoint.y && point.x < rightPoint.x && point.y < rightPoint.y;
}
