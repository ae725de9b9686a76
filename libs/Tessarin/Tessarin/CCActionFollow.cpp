/*
 * Implements CCFollow, which keeps a followed node at the window's centre by moving the node the
 * action runs on. Each step sets the target's position to half the window size minus the followed
 * node's position. The window size is read from the director in init, so every initialiser takes a
 * snapshot of it. The bounded initialiser turns a world rectangle into clamp limits for that
 * position. Step then clamps to those limits, or leaves the node alone once the world exactly
 * fills the window on both axes.
 */
#include "CCActionFollow.h"

#include "CCActionCopy.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCFollow, CCAction)

Ptr<CCFollow> CCFollow::actionWithTarget(CCNode* followedNode) {
  auto action = platform::makeObject<CCFollow>();
  if (!action->initWithTarget(followedNode)) return nullptr;
  return action;
}

Ptr<CCFollow> CCFollow::actionWithTarget(CCNode* followedNode, CGRect worldBoundary) {
  auto action = platform::makeObject<CCFollow>();
  if (!action->initWithTarget(followedNode, worldBoundary)) return nullptr;
  return action;
}

bool CCFollow::init() {
  if (!CCAction::init()) return false;
  followedNode_.reset();
  boundarySet_ = false;
  boundaryFullyCovered_ = false;
  const CGSize winSize = CCDirector::sharedDirector()->winSize();
  fullScreenSize_ = ccp(winSize.width, winSize.height);
  halfScreenSize_ = ccpMult(fullScreenSize_, 0.5f);
  return true;
}

bool CCFollow::initWithTarget(CCNode* followedNode) {
  if (!init()) return false;
  followedNode_ = followedNode;
  return true;
}

bool CCFollow::initWithTarget(CCNode* followedNode, CGRect rect) {
  if (!initWithTarget(followedNode)) return false;
  boundarySet_ = true;
  worldBoundary_ = rect;
  // Limits are for the target's position, not the followed node's: with a 480 x 320 window and a
  // world at (0, 0) sized 1000 x 800, left is -520, right 0, top 0 and bottom -480, so the world's
  // edges never move inside the window.
  leftBoundary_ = -((rect.origin.x + rect.size.width) - fullScreenSize_.x);
  rightBoundary_ = -rect.origin.x;
  topBoundary_ = -rect.origin.y;
  bottomBoundary_ = -((rect.origin.y + rect.size.height) - fullScreenSize_.y);
  // A world narrower (or lower) than the window stays centred on that axis.
  if (rightBoundary_ < leftBoundary_) rightBoundary_ = leftBoundary_ = (leftBoundary_ + rightBoundary_) / 2;
  if (topBoundary_ < bottomBoundary_) topBoundary_ = bottomBoundary_ = (topBoundary_ + bottomBoundary_) / 2;
  // With both axes collapsed to one point, step returns before setting a position, so the node
  // keeps whatever position it already had.
  if (topBoundary_ == bottomBoundary_ && leftBoundary_ == rightBoundary_) boundaryFullyCovered_ = true;
  return true;
}

Ptr<CCAction> CCFollow::copy() const {
  Ptr<CCFollow> copy = ccActionOfSameClass(*this);
  if (boundarySet_) {
    copy->initWithTarget(followedNode_.get(), worldBoundary_);
  } else {
    copy->initWithTarget(followedNode_.get());
  }
  copy->setTag(tag_);
  return copy;
}

void CCFollow::step(ccTime) {
  CCNode* node = targetAs<CCNode>();
  CCAssert(node != nullptr, "CCFollow needs a CCNode target");
  // With no followed node the origin is used, which puts the target at half the window size.
  const CGPoint followed = followedNode_ ? followedNode_->position() : CGPointZero;
  const CGPoint p = ccpSub(halfScreenSize_, followed);
  if (!boundarySet_) {
    node->setPosition(p);
    return;
  }
  if (boundaryFullyCovered_) return;
  node->setPosition(
      ccp(ccClampFloat(p.x, leftBoundary_, rightBoundary_), ccClampFloat(p.y, bottomBoundary_, topBoundary_)));
}

// With no followed node the action is done at once.
bool CCFollow::isDone() const { return !followedNode_ || !followedNode_->isRunning(); }

void CCFollow::stop() {
  target_ = nullptr;
  CCAction::stop();
}
