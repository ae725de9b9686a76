/*
 * Keeps parallax children placed by their ratio and offset. Each child added with a ratio gets a
 * CGPointObject entry in parallaxArray_, and removing the child drops that entry. Whenever the
 * node's absolute position has changed since the last frame, visit() rewrites the position of
 * every entry's child. Entries keep the order in which children were added, and they point at
 * their children without holding them.
 */
#include "CCParallaxNode.h"

#include "Support/CGPointExtension.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CGPointObject, platform::Object)
OBJECT_DEFINE_CLASS(CCParallaxNode, CCNode)

platform::Ptr<CGPointObject> CGPointObject::pointWithCGPoint(CGPoint ratio, CGPoint offset) {
  auto point = platform::makeObject<CGPointObject>();
  if (!point->initWithCGPoint(ratio, offset)) return nullptr;
  return point;
}

bool CGPointObject::initWithCGPoint(CGPoint ratio, CGPoint offset) {
  ratio_ = ratio;
  offset_ = offset;
  return true;
}

platform::Ptr<CCParallaxNode> CCParallaxNode::node() { return create<CCParallaxNode>(); }

bool CCParallaxNode::init() {
  if (!CCNode::init()) return false;
  // Guarded so that a second init call keeps the existing array and its entries.
  if (!parallaxArray_) parallaxArray_ = ccArrayCreate(5);
  // A sentinel, so the first visit repositions the children unless the absolute position is
  // exactly (-100, -100).
  lastPosition_ = ccp(-100, -100);
  return true;
}

CCParallaxNode::~CCParallaxNode() {
  if (parallaxArray_) {
    ccArrayDestroy(parallaxArray_);
    parallaxArray_ = nullptr;
  }
}

void CCParallaxNode::addChild(CCNode* child, int z, int tag) {
  (void)child, (void)z, (void)tag;
  CCAssert(false, "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
}

void CCParallaxNode::addChild(CCNode* child, int z, CGPoint ratio, CGPoint offset) {
  CCAssert(child != nullptr, "Argument must be non-nil");
  platform::Ptr<CGPointObject> entry = CGPointObject::pointWithCGPoint(ratio, offset);
  entry->setChild(child);
  ccArrayAddObject(parallaxArray_, entry.get());
  const CGPoint p = position();
  // The first placement uses the node's own position, not its absolute one; visit replaces it once
  // the absolute position differs from lastPosition_.
  child->setPosition(ccp(p.x * ratio.x + offset.x, p.y * ratio.y + offset.y));
  // Calls CCNode's three-argument form directly, which skips this class's asserting override; the
  // child keeps its own tag.
  CCNode::addChild(child, z, child->tag());
}

void CCParallaxNode::removeChild(CCNode* child, bool cleanup) {
  // Only the first entry for the child is dropped; a child that is not found leaves the array
  // unchanged, and CCNode then ignores it.
  for (unsigned i = 0; i < parallaxArray_->count; ++i) {
    auto* entry = static_cast<CGPointObject*>(parallaxArray_->slots[i]);
    if (entry->child() == child) {
      ccArrayEraseObjectAt(parallaxArray_, i);
      break;
    }
  }
  CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
  ccArrayReleaseAll(parallaxArray_);
  CCNode::removeAllChildrenWithCleanup(cleanup);
}

CGPoint CCParallaxNode::absolutePosition() const {
  CGPoint result = position_;
  for (const CCNode* node = parent(); node; node = node->parent()) result = ccpAdd(result, node->position());
  return result;
}

void CCParallaxNode::visit() {
  const CGPoint pos = absolutePosition();
  // The float comparison is exact, so any change, however small, repositions every child, while an
  // unmoved node costs one comparison per frame.
  if (pos.x != lastPosition_.x || pos.y != lastPosition_.y) {
    for (unsigned i = 0; i < parallaxArray_->count; ++i) {
      auto* entry = static_cast<CGPointObject*>(parallaxArray_->slots[i]);
      const CGPoint ratio = entry->ratio(), offset = entry->offset();
      // Children live in this node's space, so the node's own position is subtracted: world = pos
      // + child = pos·ratio + offset. Example: pos (200, 0), ratio (0.5, 1) and offset (0, 0) give
      // a child x of −100 and a world x of 100, which is half the node's travel.
      entry->child()->setPosition(ccp(-pos.x + pos.x * ratio.x + offset.x, -pos.y + pos.y * ratio.y + offset.y));
    }
    lastPosition_ = pos;
  }
  CCNode::visit();
}
