// Node transforms: the affine transform built from position, anchor,
// rotation, scale and skew, its cache, and the conversions between spaces.
#include <gtest/gtest.h>

#include <cmath>

#include "CCNode.h"
#include "Support/CGPointExtension.h"

using platform::Ptr;

namespace {

// One row gives a node's geometry and the nodeToParentTransform expected for it, in a, b, c, d,
// tx, ty order.
struct TransformCase {
  const char* name;
  CGPoint position;
  CGSize size;
  CGPoint anchor;
  float rotation;
  float scaleX, scaleY;
  float skewX, skewY;
  bool ignoreAnchor;
  CGAffineTransform expected;
};

// Compares all six fields within 1e-4 and names the row on failure.
void expectTransformNear(const CGAffineTransform& t, const CGAffineTransform& e, const char* name) {
  constexpr float kTolerance = 1e-4f;
  EXPECT_NEAR(t.a, e.a, kTolerance) << name;
  EXPECT_NEAR(t.b, e.b, kTolerance) << name;
  EXPECT_NEAR(t.c, e.c, kTolerance) << name;
  EXPECT_NEAR(t.d, e.d, kTolerance) << name;
  EXPECT_NEAR(t.tx, e.tx, kTolerance) << name;
  EXPECT_NEAR(t.ty, e.ty, kTolerance) << name;
}

void expectPointNear(CGPoint p, CGPoint e, const char* what) {
  EXPECT_NEAR(p.x, e.x, 1e-4f) << what;
  EXPECT_NEAR(p.y, e.y, 1e-4f) << what;
}

// Every field goes through the node's own setters, so the test checks the transform the node
// builds itself.
Ptr<CCNode> makeNode(const TransformCase& c) {
  Ptr<CCNode> node = CCNode::node();
  node->setContentSize(c.size);
  node->setAnchorPoint(c.anchor);
  node->setPosition(c.position);
  node->setRotation(c.rotation);
  node->setScaleX(c.scaleX);
  node->setScaleY(c.scaleY);
  node->setSkewX(c.skewX);
  node->setSkewY(c.skewY);
  node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
  return node;
}

}  // namespace

TEST(Transform, FromPositionAnchorRotationScaleAndSkew) {
  // Skew X of 45 degrees puts tan 45 = 1 into c.
  const CGAffineTransform tan45skewX{1, 0, 1, 1, 0, 0};
  // "rotated 90": anchor (20, 10) points, a = 0, b = -1, c = 1, d = 0, tx = 100 - (1 * 10) = 90,
  // ty = 50 - (-1 * 20) = 70. "skew X 45 anchored": the anchor (50, 50) goes to (100, 50), so tx =
  // -100 and ty = -50.
  const TransformCase cases[] = {
      {"anchored centre", {100, 50}, {40, 20}, {0.5f, 0.5f}, 0, 1, 1, 0, 0, false, {1, 0, 0, 1, 80, 40}},
      // A positive rotation turns clockwise on screen: the local x axis points down.
      {"rotated 90", {100, 50}, {40, 20}, {0.5f, 0.5f}, 90, 1, 1, 0, 0, false, {0, -1, 1, 0, 90, 70}},
      {"scaled around the anchor", {100, 50}, {40, 20}, {0.5f, 0.5f}, 0, 2, 3, 0, 0, false, {2, 0, 0, 3, 60, 20}},
      {"rotated and scaled", {0, 0}, {10, 10}, {0, 0}, 90, 2, 2, 0, 0, false, {0, -2, 2, 0, 0, 0}},
      {"ignore anchor for position", {0, 0}, {100, 100}, {0.5f, 0.5f}, 0, 1, 1, 0, 0, true, {1, 0, 0, 1, 0, 0}},
      {"skew X 45 at the origin", {0, 0}, {0, 0}, {0, 0}, 0, 1, 1, 45, 0, false, tan45skewX},
      // With skew, the anchor moves by a translation applied before the skew.
      {"skew X 45 anchored", {0, 0}, {100, 100}, {0.5f, 0.5f}, 0, 1, 1, 45, 0, false, {1, 0, 1, 1, -100, -50}},
  };
  for (const TransformCase& c : cases) {
    Ptr<CCNode> node = makeNode(c);
    expectTransformNear(node->nodeToParentTransform(), c.expected, c.name);
    // The anchor point always lands on the position (unless it is ignored).
    if (!c.ignoreAnchor) {
      // Every row that keeps its anchor is checked by mapping the anchor back onto the position.
      expectPointNear(CGPointApplyAffineTransform(node->anchorPointInPoints(), node->nodeToParentTransform()),
                      c.position, c.name);
    }
  }
}

TEST(Transform, RotationTurnsClockwiseAndKeepsTheAnchorInPlace) {
  Ptr<CCNode> node = CCNode::node();
  node->setContentSize(CGSizeMake(40, 20));
  node->setAnchorPoint(ccp(0.5f, 0.5f));
  node->setPosition(ccp(100, 50));
  expectPointNear(node->convertToWorldSpace(ccp(20, 10)), ccp(100, 50), "unrotated anchor");
  node->setRotation(90);
  expectPointNear(node->convertToWorldSpace(CGPointZero), ccp(90, 70), "local origin");
  // Local (1, 0) maps to (0 + 90, -1 + 70) = (90, 69).
  expectPointNear(node->convertToWorldSpace(ccp(1, 0)), ccp(90, 69), "one unit along x goes down");
  expectPointNear(node->convertToWorldSpace(ccp(20, 10)), ccp(100, 50), "anchor");
  // The rotated 40 x 20 box covers corners (90, 30) to (110, 70), so its bounds are 20 wide and 40
  // high.
  const CGRect box = node->boundingBox();
  EXPECT_NEAR(box.origin.x, 90, 1e-4f);
  EXPECT_NEAR(box.origin.y, 30, 1e-4f);
  EXPECT_NEAR(box.size.width, 20, 1e-4f);
  EXPECT_NEAR(box.size.height, 40, 1e-4f);
}

TEST(Transform, CacheIsRebuiltOnlyAfterAGeometryChange) {
  Ptr<CCNode> node = CCNode::node();
  node->setPosition(ccp(5, 6));
  EXPECT_FLOAT_EQ(node->nodeToParentTransform().tx, 5);
  // Vertex Z does not enter the cached 2D transform, so tx stays 5.
  node->setVertexZ(3);  // applied at draw time: the cached transform stays
  EXPECT_FLOAT_EQ(node->nodeToParentTransform().tx, 5);
  node->setPosition(ccp(7, 6));
  EXPECT_FLOAT_EQ(node->nodeToParentTransform().tx, 7);
  // The inverse of a pure translation by 7 has tx -7.
  EXPECT_FLOAT_EQ(node->parentToNodeTransform().tx, -7);

  // Setting the same content size keeps the anchor; a new one moves it.
  node->setAnchorPoint(ccp(0.5f, 0.5f));
  node->setContentSize(CGSizeMake(100, 40));
  EXPECT_EQ(node->anchorPointInPoints(), ccp(50, 20));
  // The new size gives an anchor of (0.5 * 100, 0.5 * 40) = (50, 20), so tx becomes 7 - 50.
  EXPECT_FLOAT_EQ(node->nodeToParentTransform().tx, 7 - 50);
}

TEST(Transform, WorldAndNodeSpacesThroughTheAncestors) {
  Ptr<CCNode> parent = CCNode::node();
  Ptr<CCNode> child = CCNode::node();
  parent->addChild(child.get());
  parent->setPosition(ccp(100, 100));
  parent->setScale(2);
  child->setPosition(ccp(10, 5));
  child->setRotation(30);
  child->setContentSize(CGSizeMake(8, 8));
  child->setAnchorPoint(ccp(0.5f, 0.5f));

  // The child's anchor (4, 4) lands on its position (10, 5). The parent scales that by 2 and adds
  // (100, 100), giving (120, 110).
  expectPointNear(child->convertToWorldSpace(ccp(4, 4)), ccp(120, 110), "anchor of the child in the world");
  const CGPoint world = child->convertToWorldSpace(ccp(3, -2));
  expectPointNear(child->convertToNodeSpace(world), ccp(3, -2), "round trip");
  // The AR conversions measure from the anchor, so the anchor's world point maps to the origin.
  expectPointNear(child->convertToNodeSpaceAR(ccp(120, 110)), CGPointZero, "relative to the anchor");
  expectPointNear(child->convertToWorldSpaceAR(CGPointZero), ccp(120, 110), "anchor relative");
}

TEST(Transform, AScaleOfZeroCannotBeInverted) {
  Ptr<CCNode> node = CCNode::node();
  node->setPosition(ccp(3, 4));
  node->setScaleX(0);
  const CGAffineTransform forward = node->nodeToParentTransform();
  // Scale X of 0 is singular. Both inverses come back equal to the forward transform; the node has
  // no parent, so world-to-node is the same as parent-to-node.
  EXPECT_TRUE(CGAffineTransformEqualToTransform(node->parentToNodeTransform(), forward));
  EXPECT_TRUE(CGAffineTransformEqualToTransform(node->worldToNodeTransform(), forward));
}

TEST(Transform, ScaleAndRotationGettersAssertWhenTheAxesDiffer) {
  Ptr<CCNode> node = CCNode::node();
  node->setScaleX(2);
  node->setScaleY(3);
  // scale() asserts because X and Y differ, while the per-axis getters still work.
  EXPECT_THROW(node->scale(), platform::AssertionFailure);
  EXPECT_FLOAT_EQ(node->scaleX(), 2);
  EXPECT_FLOAT_EQ(node->scaleY(), 3);
  node->setRotationX(10);
  EXPECT_THROW(node->rotation(), platform::AssertionFailure);
  // setRotation sets both axes, so rotation() answers again.
  node->setRotation(20);
  EXPECT_FLOAT_EQ(node->rotation(), 20);
}
