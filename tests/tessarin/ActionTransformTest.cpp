// Transform and colour actions: start values read when they start, the
// shorter turn of rotations and skews, jumps and Bezier curves, scales,
// blinking, fades and tints, with their copies and reversals.
#include <gtest/gtest.h>

#include <vector>

#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "CCProtocols.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Ptr;

namespace {

// A node with a colour and an opacity, as sprites and labels have.
class TintableNode : public CCNode, public CCRGBAProtocol {
 public:
  OBJECT_DECLARE_CLASS(TintableNode)
  void setColor(ccColor3B color) override { color_ = color; }
  ccColor3B color() const override { return color_; }
  uint8_t opacity() const override { return opacity_; }
  // Each write is also appended to opacities, so a test can check the whole sequence a fade
  // writes, not just the last value.
  void setOpacity(uint8_t opacity) override {
    opacity_ = opacity;
    opacities.push_back(opacity);
  }
  // The node starts white and fully opaque; the tint test's first result, (0, 255, 255) after -255
  // on red, relies on this white start.
  ccColor3B color_ = ccWHITE;
  uint8_t opacity_ = 255;
  std::vector<int> opacities;
};

}  // namespace

OBJECT_DEFINE_CLASS(TintableNode, CCNode)

namespace {

class ActionTransformTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(node->init()); }
  // Actions are removed before the node is released, so the manager keeps no action aimed at a
  // node the test has let go. The shared director is purged so the next test starts from a fresh
  // one.
  void TearDown() override {
    manager->removeAllActions();
    node.reset();
    CCDirector::purgeSharedDirector();
  }
  // The action only moves when frames drives the manager; adding it does not apply any progress.
  void run(CCAction* action) { manager->addAction(action, node.get(), false); }
  // Each update advances every running action by dt. The first step of a newly added interval
  // action counts as zero elapsed time, so six 0.1 s frames give 0.5 s of progress.
  void frames(int n, ccTime dt) {
    for (int i = 0; i < n; ++i) manager->update(dt);
  }
  // Starts the action on the node and applies progress t.
  void at(CCActionInterval* action, float t) {
    // The action is started only when it does not already target the node, so repeated calls on
    // one action keep the start values read on the first call. A fresh action reads the node as it
    // stands now.
    if (action->target() != node.get()) action->startWithTarget(node.get());
    action->update(t);
  }

  Ptr<CCActionManager> manager = platform::makeObject<CCActionManager>();
  Ptr<TintableNode> node = platform::makeObject<TintableNode>();
};

TEST_F(ActionTransformTest, RotateToTakesTheShortWay) {
  struct Case {
    float startX, startY, destination, midX, endX, midY, endY;
  };
  // For example, from 350 to 10 the difference -340 is folded to +20, so the midpoint is 360 and
  // the end is 370; the rotation is not wrapped back to 10. In the third case the Y start 370 is
  // first folded to 10, leaving +10 and a midpoint of 15.
  const Case cases[] = {
      {350, 350, 10, 360, 370, 360, 370},  // +20, not -340
      {10, 10, 190, 100, 190, 100, 190},   // exactly 180 stays +180
      {0, 370, 20, 10, 20, 15, 20},        // rotation Y folds 370 to 10 first
      {10, 10, 350, 0, -10, 0, -10},       // -20
  };
  for (const Case& c : cases) {
    node->setRotationX(c.startX);
    node->setRotationY(c.startY);
    auto rotate = CCRotateTo::actionWithDuration(1, c.destination);
    at(rotate.get(), 0.5f);
    EXPECT_FLOAT_EQ(node->rotationX(), c.midX) << c.startX << " -> " << c.destination;
    EXPECT_FLOAT_EQ(node->rotationY(), c.midY) << c.startY << " -> " << c.destination;
    rotate->update(1);
    EXPECT_FLOAT_EQ(node->rotationX(), c.endX);
    EXPECT_FLOAT_EQ(node->rotationY(), c.endY);
  }
  // CCRotateTo has no reverse; asking for one asserts.
  EXPECT_THROW(CCRotateTo::actionWithDuration(1, 10)->reverse(), platform::AssertionFailure);

  // setRotation sets both axes, so CCRotateBy adds 90 to X and 45 to Y from 30. The reverse
  // subtracts the same amounts from wherever the node stands and keeps the 2 s duration.
  node->setRotation(30);
  auto by = CCRotateBy::actionWithDuration(2, 90, 45);
  at(by.get(), 1);
  EXPECT_FLOAT_EQ(node->rotationX(), 120);
  EXPECT_FLOAT_EQ(node->rotationY(), 75);
  auto back = platform::ptr_cast<CCRotateBy>(by->reverse());
  at(back.get(), 1);
  EXPECT_FLOAT_EQ(node->rotationX(), 30);
  EXPECT_FLOAT_EQ(node->rotationY(), 30);
  EXPECT_FLOAT_EQ(back->duration(), 2);
}

TEST_F(ActionTransformTest, MovesReadTheirStartWhenTheyStart) {
  auto move = CCMoveTo::actionWithDuration(1, ccp(100, 100));
  run(move.get());
  // The first frame only starts the action, so six frames give 0.5 s: halfway from (0, 0) to (100,
  // 100).
  frames(6, 0.1f);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(50, 50), 1e-3f));
  manager->removeAllActions();
  // Adding the same action again re-reads (50, 50) as its start; one frame is again zero progress,
  // and 0.5 s more lands halfway to (100, 100), at (75, 75).
  run(move.get());  // again, from where it stopped
  frames(1, 0.1f);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(50, 50), 1e-3f));
  frames(5, 0.1f);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(75, 75), 1e-3f));
  frames(5, 0.1f);
  EXPECT_EQ(node->position(), ccp(100, 100));

  auto by = CCMoveBy::actionWithDuration(0.5f, ccp(100, 0));
  by->setTag(3);
  // The reverse moves by (-100, 0) over the same 0.5 s; from (100, 100), left there by the
  // CCMoveTo, it ends at (0, 100).
  auto back = platform::ptr_cast<CCMoveBy>(by->reverse());
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->duration(), 0.5f);
  at(back.get(), 1);
  EXPECT_EQ(node->position(), ccp(0, 100));
  // The copy keeps the duration and the offset but not the tag 3, which is reset to kCCNoTag. At
  // 0.5 it moves half of (100, 0), to (50, 100).
  auto copy = platform::ptr_cast<CCMoveBy>(by->copy());
  EXPECT_EQ(copy->tag(), kCCNoTag);
  at(copy.get(), 0.5f);
  EXPECT_EQ(node->position(), ccp(50, 100));
  EXPECT_THROW(move->reverse(), platform::AssertionFailure);
}

TEST_F(ActionTransformTest, JumpsArcAboveTheLineAndJumpToAimsAtItsDestination) {
  node->setPosition(ccp(10, 20));
  // Two jumps of height 50 over (100, 0). At t = 0.25 the x offset is 25 and the first jump is at
  // its peak, so the node is at (35, 70); at t = 0.5 it lands between the jumps at (60, 20).
  auto jump = CCJumpBy::actionWithDuration(1, ccp(100, 0), 50, 2);
  const struct {
    float t;
    CGPoint at;
  } points[] = {{0, {10, 20}}, {0.25f, {35, 70}}, {0.5f, {60, 20}}, {1, {110, 20}}};
  for (const auto& p : points) {
    at(jump.get(), p.t);
    EXPECT_TRUE(ccpFuzzyEqual(node->position(), p.at, 1e-3f)) << p.t;
  }
  auto back = jump->reverse();
  at(platform::ptr_cast<CCJumpBy>(back).get(), 1);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(10, 20), 1e-3f));

  // CCJumpTo turns (0, 0) into an offset from the start it reads, here (10, 20), giving (-10,
  // -20). At t = 0.5 with one jump: x = 10 - 5 = 5 and y = 20 - 10 + 30 = 40.
  auto to = CCJumpTo::actionWithDuration(1, ccp(0, 0), 30, 1);
  at(to.get(), 0.5f);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(5, 40), 1e-3f));
  to->update(1);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(0, 0), 1e-3f));
}

TEST_F(ActionTransformTest, BezierRunsFromTheStartToTheEndPoint) {
  node->setPosition(ccp(5, 5));
  // The first point is the end and the other two are the controls, all relative to the start (5,
  // 5); the end (105, 5) shows this. At t = 0.5 the cubic weights 0.125, 0.375, 0.375 and 0.125
  // give (50, 75), plus the start: (55, 80).
  const ccBezierConfig config{ccp(100, 0), ccp(0, 100), ccp(100, 100)};
  auto bezier = CCBezierBy::actionWithDuration(1, config);
  at(bezier.get(), 0);
  EXPECT_EQ(node->position(), ccp(5, 5));
  bezier->update(0.5f);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(55, 80), 1e-3f));
  bezier->update(1);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(105, 5), 1e-3f));
  // Reversed, it runs the same curve back.
  auto back = platform::ptr_cast<CCBezierBy>(bezier->reverse());
  at(back.get(), 0.5f);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(55, 80), 1e-3f));
  back->update(1);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(5, 5), 1e-3f));

  // Absolute points for CCBezierTo.
  auto to = CCBezierTo::actionWithDuration(1, ccBezierConfig{ccp(50, 50), ccp(5, 50), ccp(50, 5)});
  at(to.get(), 1);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(50, 50), 1e-3f));
}

TEST_F(ActionTransformTest, ScalesAndSkews) {
  // CCScaleBy multiplies 1.5 by 2 to give 3; its reverse divides back to 1.5. CCScaleTo then goes
  // from 1.5 to 0.5 on X and to 2 on Y, so halfway is 1 and 1.75.
  node->setScale(1.5f);
  auto by = CCScaleBy::actionWithDuration(1, 2);
  at(by.get(), 1);
  EXPECT_FLOAT_EQ(node->scaleX(), 3);
  EXPECT_FLOAT_EQ(node->scaleY(), 3);
  auto back = platform::ptr_cast<CCScaleBy>(by->reverse());
  at(back.get(), 1);
  EXPECT_FLOAT_EQ(node->scaleX(), 1.5f);

  auto to = CCScaleTo::actionWithDuration(1, 0.5f, 2);
  at(to.get(), 0.5f);
  EXPECT_FLOAT_EQ(node->scaleX(), 1);
  EXPECT_FLOAT_EQ(node->scaleY(), 1.75f);
  EXPECT_THROW(to->reverse(), platform::AssertionFailure);

  // Skew along X folds its start by 180 and turns the short way.
  node->setSkewX(200);
  node->setSkewY(-10);
  auto skew = CCSkewTo::actionWithDuration(1, 10, 340);
  at(skew.get(), 1);
  EXPECT_FLOAT_EQ(node->skewX(), 10);   // from 20 by -10
  EXPECT_FLOAT_EQ(node->skewY(), -20);  // from -10 by -10, not +350
  // CCSkewBy adds 30 and -30 to the skews left by the CCSkewTo, (10, -20); its reverse subtracts
  // them again.
  auto skewBy = CCSkewBy::actionWithDuration(1, 30, -30);
  at(skewBy.get(), 1);
  EXPECT_FLOAT_EQ(node->skewX(), 40);
  EXPECT_FLOAT_EQ(node->skewY(), -50);
  at(platform::ptr_cast<CCSkewBy>(skewBy->reverse()).get(), 1);
  EXPECT_FLOAT_EQ(node->skewX(), 10);
  EXPECT_FLOAT_EQ(node->skewY(), -20);
}

TEST_F(ActionTransformTest, BlinkFlipsVisibilityAndLeavesTheFinalStepAlone) {
  run(CCBlink::actionWithDuration(3, 3).get());
  // 0.2 s steps: t = k / 15; with slices of 1/3 the node is visible when
  // fmod(t, 1/3) > 1/6, that is for k mod 5 of 3 or 4.
  for (int k = 0; k < 15; ++k) {
    frames(1, 0.2f);
    EXPECT_EQ(node->visible(), k % 5 >= 3) << k;
  }
  // The step that ends it does not touch the node: it stays visible.
  frames(2, 0.2f);
  EXPECT_TRUE(node->visible());
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
  EXPECT_TRUE(CCBlink::actionWithDuration(3, 3)->reverse()->isKindOfClass(CCBlink::staticClass()));
}

TEST_F(ActionTransformTest, FadesWriteTruncatedOpacities) {
  run(CCFadeIn::actionWithDuration(0.5f).get());
  frames(6, 0.1f);
  // The first frame is zero progress, and each later one adds 0.2 of 255, so 51 per frame from 0
  // up to 255. The fade-in starts from 0 even though the node was at 255.
  const std::vector<int> expected = {0, 51, 102, 153, 204, 255};
  EXPECT_EQ(node->opacities, expected);

  node->opacities.clear();
  auto out = CCFadeOut::actionWithDuration(1);
  at(out.get(), 0.5f);
  EXPECT_EQ(node->opacity(), 127);  // 127.5 truncated
  EXPECT_TRUE(out->reverse()->isKindOfClass(CCFadeIn::staticClass()));

  // CCFadeTo reads 100 as its start, so halfway to 200 is 150. At 1.6 the value would be 260 and
  // at -1.2 it would be -20; they are written as 255 and 0.
  node->setOpacity(100);
  auto to = CCFadeTo::actionWithDuration(1, 200);
  at(to.get(), 0.5f);
  EXPECT_EQ(node->opacity(), 150);
  EXPECT_THROW(to->reverse(), platform::AssertionFailure);
  // An eased progress past the end saturates instead of wrapping.
  to->update(1.6f);
  EXPECT_EQ(node->opacity(), 255);
  to->update(-1.2f);
  EXPECT_EQ(node->opacity(), 0);
}

TEST_F(ActionTransformTest, TintsChangeTheColourAndTintByReversesBack) {
  // From white, -255 on red gives (0, 255, 255); the reverse adds 255 back. Then +100 on a red of
  // 255 and -300 on a green of 255 are clamped to 255 and 0.
  auto by = CCTintBy::actionWithDuration(1, -255, 0, 0);
  at(by.get(), 1);
  EXPECT_EQ(node->color(), ccc3(0, 255, 255));
  auto back = platform::ptr_cast<CCTintBy>(by->reverse());
  at(back.get(), 1);
  EXPECT_EQ(node->color(), ccWHITE);
  // Amounts past a channel's end saturate.
  auto past = CCTintBy::actionWithDuration(1, 100, -300, 0);
  at(past.get(), 1);
  EXPECT_EQ(node->color(), ccc3(255, 0, 255));

  node->setColor(ccc3(0, 100, 200));
  // Halfway from (0, 100, 200) to (255, 0, 100) is (127.5, 50, 150), and red is truncated to 127.
  auto to = CCTintTo::actionWithDuration(1, 255, 0, 100);
  at(to.get(), 0.5f);
  EXPECT_EQ(node->color(), ccc3(127, 50, 150));
  EXPECT_THROW(to->reverse(), platform::AssertionFailure);

  // A target without a colour is a programming error.
  Ptr<CCNode> plain = CCNode::node();
  auto tint = CCTintTo::actionWithDuration(1, 0, 0, 0);
  EXPECT_THROW(tint->startWithTarget(plain.get()), platform::AssertionFailure);
}

}  // namespace
