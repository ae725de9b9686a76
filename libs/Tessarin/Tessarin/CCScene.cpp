#include "CCScene.h"

#include "CCDirector.h"
#include "Support/CGPointExtension.h"

OBJECT_DEFINE_CLASS(CCScene, CCNode)

platform::Ptr<CCScene> CCScene::node() { return create<CCScene>(); }

bool CCScene::init() {
  if (!CCNode::init()) return false;
  setIgnoreAnchorPointForPosition(true);
  // The field directly: the content size below derives the anchor in points.
  anchorPoint_ = ccp(0.5f, 0.5f);
  setContentSize(CCDirector::sharedDirector()->winSize());
  return true;
}
