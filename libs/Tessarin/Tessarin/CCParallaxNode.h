#pragma once
// CCParallaxNode: a container whose children move at their own rates when the
// container moves. Each child has a ratio and an offset and is placed so that
// its place in the world is the container's absolute position times the ratio,
// plus the offset: ratio 0 keeps it fixed, 1 moves it with the container, and
// values between move it more slowly (distant layers).

#include "CCNode.h"
#include "Support/ccCArray.h"

// One parallax child's rates; the child is not retained.
class CGPointObject : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CGPointObject)

  static platform::Ptr<CGPointObject> pointWithCGPoint(CGPoint ratio, CGPoint offset);
  bool initWithCGPoint(CGPoint ratio, CGPoint offset);

  CGPoint ratio() const { return ratio_; }
  void setRatio(CGPoint ratio) { ratio_ = ratio; }
  CGPoint offset() const { return offset_; }
  void setOffset(CGPoint offset) { offset_ = offset; }
  CCNode* child() const { return child_; }
  void setChild(CCNode* child) { child_ = child; }

 private:
  CGPoint ratio_;
  CGPoint offset_;
  CCNode* child_ = nullptr;  // not retained: the parallax node's children hold it
};

class CCParallaxNode : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(CCParallaxNode)

  static platform::Ptr<CCParallaxNode> node();

  bool init() override;

  // Not usable: children need a ratio and an offset (asserts).
  using CCNode::addChild;
  void addChild(CCNode* child, int z, int tag) override;
  // Adds `child` with its own tag, placed for the node's current position.
  void addChild(CCNode* child, int z, CGPoint ratio, CGPoint offset);
  void removeChild(CCNode* child, bool cleanup) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  // Repositions the children when the absolute position changed, then draws.
  void visit() override;

  // The entries, one per child added through this class, in order.
  ccArray* parallaxArray() const { return parallaxArray_; }
  // Replaces the pointer only; the caller keeps the old record.
  void setParallaxArray(ccArray* array) { parallaxArray_ = array; }

 protected:
  ~CCParallaxNode() override;
  // The node's position plus every ancestor's position (no scales or rotations).
  CGPoint absolutePosition() const;

 private:
  ccArray* parallaxArray_ = nullptr;  // owned
  CGPoint lastPosition_{-100, -100};
};
