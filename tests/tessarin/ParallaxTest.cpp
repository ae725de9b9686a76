// The parallax node places each child at the container's absolute position
// times the child's ratio, plus its offset.
#include <gtest/gtest.h>

#include "CCParallaxNode.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Ptr;

using ParallaxTest = layertest::DirectorSceneTest;

TEST_F(ParallaxTest, ChildMovesAtItsRatio) {
  Ptr<CCNode> world = CCNode::node();
  Ptr<CCParallaxNode> parallax = CCParallaxNode::node();
  Ptr<CCNode> half = CCNode::node(), still = CCNode::node(), whole = CCNode::node();
  half->setTag(7);
  parallax->addChild(half.get(), 1, ccp(0.5f, 0.5f), ccp(10, 0));
  parallax->addChild(still.get(), 0, ccp(0, 0), ccp(5, 5));
  parallax->addChild(whole.get(), 2, ccp(1, 1), ccp(3, 4));
  EXPECT_EQ(half->position(), ccp(10, 0));
  EXPECT_EQ(half->tag(), 7);
  EXPECT_EQ(parallax->getChildByTag(7), half.get());
  world->addChild(parallax.get());
  scene->addChild(world.get());
  run();

  parallax->setPosition(ccp(100, 0));
  parallax->visit();
  EXPECT_EQ(half->position(), ccp(-40, 0));   // drawn at 60 in the world
  EXPECT_EQ(still->position(), ccp(-95, 5));  // stays at its offset in the world
  EXPECT_EQ(whole->position(), ccp(3, 4));    // keeps its offset from the node

  // Ancestors count too (positions only).
  world->setPosition(ccp(0, 50));
  parallax->visit();
  EXPECT_EQ(half->position(), ccp(-40, -25));

  // Removing a child drops its entry.
  parallax->removeChild(half.get(), true);
  EXPECT_EQ(parallax->parallaxArray()->count, 2u);
  parallax->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(parallax->parallaxArray()->count, 0u);
}

TEST_F(ParallaxTest, FirstVisitAtTheInitialPositionMovesNothingAndPlainAddAsserts) {
  Ptr<CCParallaxNode> parallax = CCParallaxNode::node();
  Ptr<CCNode> child = CCNode::node();
  parallax->setPosition(ccp(-100, -100));
  parallax->addChild(child.get(), 0, ccp(0.5f, 0.5f), ccp(0, 0));
  child->setPosition(ccp(1, 2));
  parallax->visit();
  EXPECT_EQ(child->position(), ccp(1, 2));
  parallax->setPosition(ccp(-100, 0));
  parallax->visit();
  EXPECT_EQ(child->position(), ccp(50, 0));

  Ptr<CCNode> other = CCNode::node();
  EXPECT_THROW(parallax->addChild(other.get()), platform::AssertionFailure);
  EXPECT_THROW(parallax->addChild(other.get(), 1, 2), platform::AssertionFailure);
  EXPECT_THROW(parallax->addChild(nullptr, 0, ccp(1, 1), ccp(0, 0)), platform::AssertionFailure);
}
