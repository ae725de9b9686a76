// The follow action in a 320 x 480 window: following without a boundary,
// inside a world wider than the window, inside a world smaller than it, the
// end when the followed node stops running, and copies.
#include "CCActionFollow.h"
#include "CCActionManager.h"
#include "CCNode.h"
#include "SpriteTestSupport.h"
#include "Support/CGPointExtension.h"

using namespace spritetest;

namespace {

class ActionFollowTest : public SpriteGLTest {
 protected:
  void SetUp() override {
    SpriteGLTest::SetUp();
    ASSERT_EQ(director->winSize(), CGSizeMake(320, 480));
    followed->onEnter();
  }
  void TearDown() override {
    manager->removeAllActions();
    if (followed->isRunning()) followed->onExit();
    layer.reset();
    followed.reset();
    SpriteGLTest::TearDown();
  }
  // Puts the followed node at p and answers where one step puts the layer.
  CGPoint layerFor(CGPoint p) {
    followed->setPosition(p);
    manager->update(1 / 60.0f);
    return layer->position();
  }
  bool running() const { return manager->numberOfRunningActionsInTarget(layer.get()) > 0; }

  Ptr<CCActionManager> manager = platform::makeObject<CCActionManager>();
  Ptr<CCNode> layer = CCNode::node();
  Ptr<CCNode> followed = CCNode::node();
};

TEST_F(ActionFollowTest, WithoutABoundaryTheFollowedNodeStaysInTheMiddle) {
  manager->addAction(CCFollow::actionWithTarget(followed.get()).get(), layer.get(), false);
  EXPECT_EQ(layerFor(ccp(160, 240)), ccp(0, 0));
  EXPECT_EQ(layerFor(ccp(1000, 240)), ccp(-840, 0));
  EXPECT_EQ(layerFor(ccp(100, -60)), ccp(60, 300));
  EXPECT_TRUE(running());
  // It ends when the followed node leaves the running scene.
  followed->onExit();
  manager->update(1 / 60.0f);
  EXPECT_FALSE(running());
}

TEST_F(ActionFollowTest, InsideAWorldRectangleTheLayerNeverScrollsPastItsEdges) {
  auto follow = CCFollow::actionWithTarget(followed.get(), CGRectMake(0, 0, 1000, 480));
  EXPECT_TRUE(follow->boundarySet());
  manager->addAction(follow.get(), layer.get(), false);
  // x ranges over -680 .. 0 (1000 - 320 points of scrolling); y is fixed.
  EXPECT_EQ(layerFor(ccp(100, 240)), ccp(0, 0));  // 60 clamped
  EXPECT_EQ(layerFor(ccp(700, 240)), ccp(-540, 0));
  EXPECT_EQ(layerFor(ccp(900, 100)), ccp(-680, 0));  // -740 clamped
  EXPECT_EQ(layerFor(ccp(500, 900)), ccp(-340, 0));
}

TEST_F(ActionFollowTest, AWorldSmallerThanTheWindowNeverMoves) {
  layer->setPosition(ccp(7, 7));
  manager->addAction(CCFollow::actionWithTarget(followed.get(), CGRectMake(0, 0, 300, 200)).get(), layer.get(), false);
  EXPECT_EQ(layerFor(ccp(0, 0)), ccp(7, 7));
  EXPECT_EQ(layerFor(ccp(300, 200)), ccp(7, 7));

  // Narrower than the window only: x is centred, y still follows.
  layer->setPosition(ccp(0, 0));
  manager->removeAllActions();
  manager->addAction(CCFollow::actionWithTarget(followed.get(), CGRectMake(0, 0, 200, 1000)).get(), layer.get(), false);
  EXPECT_EQ(layerFor(ccp(50, 700)), ccp(60, -460));
}

TEST_F(ActionFollowTest, ACopyFollowsTheSameNodeInTheSameWorld) {
  auto follow = CCFollow::actionWithTarget(followed.get(), CGRectMake(0, 0, 1000, 480));
  follow->setTag(4);
  auto copy = platform::ptr_cast<CCFollow>(follow->copy());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->tag(), 4);
  EXPECT_EQ(copy->followedNode(), followed.get());
  manager->addAction(copy.get(), layer.get(), false);
  EXPECT_EQ(layerFor(ccp(900, 240)), ccp(-680, 0));
  EXPECT_TRUE(running());
}

}  // namespace
