#pragma once
// CCFollow keeps a followed node in the middle of the window by moving the
// node it runs on (typically a layer holding the followed node) every frame,
// optionally clamped so that a world rectangle never scrolls past the window's
// edges. It has no duration: it is done once the followed node stops running.

#include "CCAction.h"
#include "Support/CGGeometry.h"

class CCNode;

class CCFollow : public CCAction {
 public:
  OBJECT_DECLARE_CLASS(CCFollow)

  // `followedNode` is the node kept in view, not the node that moves.
  static platform::Ptr<CCFollow> actionWithTarget(CCNode* followedNode);
  static platform::Ptr<CCFollow> actionWithTarget(CCNode* followedNode, CGRect worldBoundary);
  // No followed node; the window size is read now, as by every initialiser.
  bool init();
  bool initWithTarget(CCNode* followedNode);
  bool initWithTarget(CCNode* followedNode, CGRect worldBoundary);

  // A new follow of the same node inside the same world, with the tag.
  platform::Ptr<CCAction> copy() const override;
  // Places the target; the time step is not used.
  void step(ccTime dt) override;
  // Done when the followed node is missing or not running.
  bool isDone() const override;
  void stop() override;

  bool boundarySet() const { return boundarySet_; }
  void setBoundarySet(bool set) { boundarySet_ = set; }
  CCNode* followedNode() const { return followedNode_.get(); }

 protected:
  platform::Ptr<CCNode> followedNode_;
  bool boundarySet_ = false;
  bool boundaryFullyCovered_ = false;
  CGPoint halfScreenSize_;
  CGPoint fullScreenSize_;
  float leftBoundary_ = 0, rightBoundary_ = 0, topBoundary_ = 0, bottomBoundary_ = 0;
  CGRect worldBoundary_;  // as given, for copies
};
