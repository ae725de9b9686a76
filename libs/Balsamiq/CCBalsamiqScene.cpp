/*
 * Remembers the screen-kit layers found under nodes added to the scene and, when the scene's
 * position changes, shifts each layer's platform views by the same offset so they follow the GL
 * content. Layers are collected in addChild before the node joins the scene.
 */
#include "CCBalsamiqScene.h"

#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"

OBJECT_DEFINE_CLASS(CCBalsamiqScene, CCScene)

platform::Ptr<CCBalsamiqScene> CCBalsamiqScene::node() { return create<CCBalsamiqScene>(); }

bool CCBalsamiqScene::init() {
  if (!CCScene::init()) return false;
  balsamiqLayerArray_.clear();
  layerSearchDepth_ = 2;
  return true;
}

void CCBalsamiqScene::addChild(CCNode* child, int z, int tag) {
  if (child) searchBalsamiqLayer(child, layerSearchDepth_);
  CCScene::addChild(child, z, tag);
}

void CCBalsamiqScene::searchBalsamiqLayer(CCNode* node, int searchDepth) {
  if (searchDepth <= 0 || !node || !node->children()) return;
  for (platform::Object* object : *node->children()) {
    if (auto* layer = dynamic_cast<CCBalsamiqLayer*>(object)) {
      balsamiqLayerArray_.emplace_back(layer);
    } else if (auto* child = dynamic_cast<CCNode*>(object)) {
      searchBalsamiqLayer(child, searchDepth - 1);
    }
  }
}

void CCBalsamiqScene::setPosition(CGPoint position) {
  const CGPoint delta = ccpSub(position, this->position());
  if (delta.x != 0 || delta.y != 0) {
    CCDirector* director = CCDirector::sharedDirector();
    for (const auto& layer : balsamiqLayerArray_) {
      for (const auto& view : layer->uiViewArray()) {
        const platform::Point center = view->center();
        // The centre goes from UI to GL to this scene's node space under its old transform, is
        // shifted by delta there and goes back to UI coordinates, so the scene's scale applies to
        // the shift.
        CGPoint point = convertToNodeSpace(director->convertToGL(ccp(center.x, center.y)));
        point = director->convertToUI(convertToWorldSpace(ccpAdd(point, delta)));
        view->setCenter({point.x, point.y});
      }
    }
  }
  // Must come last, because delta above is measured from the old position and the conversions rely
  // on the old transform.
  CCScene::setPosition(position);
}
