// Spline actions and their point arrays: a run through A, B, C at fixed
// steps, relative splines and their reversal, one point, an array emptied
// before the action starts, and progress outside 0 .. 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "CCActionCatmullRom.h"
#include "CCActionEase.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Ptr;

namespace {

// Each call makes a new array and appends the points in order, so every action gets its own array
// unless a test keeps and edits it; capacity 4 is only a start, as the five-point array below
// shows.
Ptr<CCPointArray> pointsOf(std::initializer_list<CGPoint> points) {
  Ptr<CCPointArray> array = CCPointArray::arrayWithCapacity(4);
  for (CGPoint p : points) array->addControlPoint(p);
  return array;
}

// The manager is never scheduled: frames() is the only clock, and each manager update is one
// frame.
class ActionSplineTest : public ::testing::Test {
 protected:
  // Removing the actions first makes the manager let go of the node and the actions before the
  // node is dropped; the shared director is then purged so no test sees another's.
  void TearDown() override {
    manager->removeAllActions();
    node.reset();
    CCDirector::purgeSharedDirector();
  }
  // Added unpaused, so the action starts at once and gets progress 0 on its first frame.
  void run(CCAction* action) { manager->addAction(action, node.get(), false); }
  // Because the first frame gives progress 0, n frames of dt reach a progress of (n - 1) * dt /
  // duration.
  void frames(int n, ccTime dt) {
    for (int i = 0; i < n; ++i) manager->update(dt);
  }

  Ptr<CCActionManager> manager = platform::makeObject<CCActionManager>();
  Ptr<CCNode> node = CCNode::node();
};

// Each control point gets 1/count of the progress: with three points and duration 3, point i is
// reached at t = i/3, and from 2/3 to 1 the node stays on C.
TEST_F(ActionSplineTest, SplineThroughThreePointsPassesEachAtItsShareOfTheDuration) {
  const CGPoint a = ccp(0, 0), b = ccp(100, 50), c = ccp(200, 0);
  for (float tension : {0.0f, 0.5f, 1.0f}) {
    // A To spline ignores the start position, so (-50, -50) must never show up.
    node->setPosition(ccp(-50, -50));
    run(CCCardinalSplineTo::actionWithDuration(3, pointsOf({a, b, c}).get(), tension).get());
    frames(1, 1);  // t = 0
    EXPECT_TRUE(ccpFuzzyEqual(node->position(), a, 1e-3f)) << tension;
    frames(1, 1);  // t = 1/3
    EXPECT_TRUE(ccpFuzzyEqual(node->position(), b, 1e-3f)) << tension;
    frames(1, 1);  // t = 2/3
    EXPECT_TRUE(ccpFuzzyEqual(node->position(), c, 1e-3f)) << tension;
    frames(1, 1);  // t = 1
    EXPECT_EQ(node->position(), c) << tension;
    // Done after its t = 1 frame, so the next tension starts with no action on the node.
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
  }

  // Between the points the Catmull-Rom curve stays near the straight line.
  run(CCCatmullRomTo::actionWithDuration(3, pointsOf({a, b, c}).get()).get());
  // One frame of 1 gives t = 0; a second frame of 0.5 seconds out of 3 gives t = 1/6.
  frames(1, 1);
  frames(1, 0.5f);  // t = 1/6, half-way from A to B
  EXPECT_NEAR(node->position().x, 50, 5);
  EXPECT_NEAR(node->position().y, 25, 10);
}

// A By spline adds its points to the start (10, 10). With duration 4 and dt 0.5, three frames give
// t = 1/4, point (30, 0), so (40, 10); nine frames give t = 1 and (60, 40) + (10, 10) = (70, 50).
TEST_F(ActionSplineTest, RelativeSplineAndItsReverseRunBackThroughTheSamePositions) {
  node->setPosition(ccp(10, 10));
  auto points = pointsOf({ccp(0, 0), ccp(30, 0), ccp(30, 40), ccp(60, 40)});
  auto by = CCCatmullRomBy::actionWithDuration(4, points.get());
  run(by.get());
  frames(1, 0.5f);
  EXPECT_EQ(node->position(), ccp(10, 10));
  frames(2, 0.5f);  // t = 1/4
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(40, 10), 1e-3f));
  frames(6, 0.5f);
  EXPECT_EQ(node->position(), ccp(70, 50));

  // The reverse lists the points backwards, each made relative to the last one: (60, 40), (30,
  // 40), (30, 0), (0, 0) minus (60, 40) gives the expected offsets.
  auto back = platform::ptr_cast<CCCardinalSplineBy>(by->reverse());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isKindOfClass(CCCatmullRomBy::staticClass()));
  EXPECT_FLOAT_EQ(back->tension(), 0.5f);
  const CGPoint expected[] = {ccp(0, 0), ccp(-30, 0), ccp(-30, -40), ccp(-60, -40)};
  ASSERT_EQ(back->points()->count(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back->points()->getControlPointAtIndex(i), expected[i]) << i;
  // Starting from (70, 50) with dt 1: t = 1/4 adds (-30, 0) for (40, 50), t = 1/2 adds (-30, -40)
  // for (40, 10), and t = 1 comes back to (10, 10).
  run(back.get());
  frames(2, 1);  // t = 0, 1/4
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(40, 50), 1e-3f));
  frames(1, 1);  // t = 1/2
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(40, 10), 1e-3f));
  frames(2, 1);
  EXPECT_EQ(node->position(), ccp(10, 10));
}

// With one point, every progress maps to that point: (5, 5) + (7, 3) = (12, 8). Frames of 0.3 give
// t = 0, 0.3, 0.6, 0.9 and then 1, so the action is done after five.
TEST_F(ActionSplineTest, OnePointHoldsTheNodeThereAndAnEmptiedArrayLeavesItAlone) {
  node->setPosition(ccp(5, 5));
  run(CCCardinalSplineBy::actionWithDuration(1, pointsOf({ccp(7, 3)}).get(), 0.2f).get());
  for (int i = 0; i < 5; ++i) {
    frames(1, 0.3f);
    EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(12, 8), 1e-4f)) << i;
  }
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);

  // An empty array is refused when the action is created.
  EXPECT_THROW(CCCardinalSplineTo::actionWithDuration(1, CCPointArray::arrayWithCapacity(1).get(), 0),
               platform::AssertionFailure);
  auto points = pointsOf({ccp(1, 1)});
  auto spline = CCCardinalSplineTo::actionWithDuration(1, points.get(), 0);
  // The spline holds this same array, so emptying it afterwards is the only way it can run with no
  // points.
  points->removeControlPointAtIndex(0);  // shared: the action sees it
  node->setPosition(ccp(9, 9));
  run(spline.get());
  // Progress 0, 0.5 and 1 all leave the node where it was, and the action still finishes.
  frames(3, 0.5f);
  EXPECT_EQ(node->position(), ccp(9, 9));
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
}

TEST_F(ActionSplineTest, ProgressOutsideZeroToOneStaysWithTheEndSegments) {
  // Four points: a quarter of the progress each; past the end every control
  // point read is the last one, before the start the first segment continues.
  const CGPoint a = ccp(0, 0), b = ccp(100, 0), c = ccp(100, 100), d = ccp(0, 100);
  // To splines ignore this start and By splines add to it; origin below picks which.
  const CGPoint start = ccp(10, 20);
  using Make = Ptr<CCCardinalSplineTo> (*)(CCPointArray*);
  const std::pair<const char*, Make> kinds[] = {
      {"cardinal, tension 0",
       [](CCPointArray* p) -> Ptr<CCCardinalSplineTo> { return CCCardinalSplineTo::actionWithDuration(1, p, 0); }},
      {"cardinal, tension 1",
       [](CCPointArray* p) -> Ptr<CCCardinalSplineTo> { return CCCardinalSplineTo::actionWithDuration(1, p, 1); }},
      {"Catmull-Rom",
       [](CCPointArray* p) -> Ptr<CCCardinalSplineTo> { return CCCatmullRomTo::actionWithDuration(1, p); }},
      {"relative Catmull-Rom",
       [](CCPointArray* p) -> Ptr<CCCardinalSplineTo> { return CCCatmullRomBy::actionWithDuration(1, p); }},
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    auto spline = make(pointsOf({a, b, c, d}).get());
    node->setPosition(start);
    spline->startWithTarget(node.get());
    const CGPoint origin = spline->isKindOfClass(CCCardinalSplineBy::staticClass()) ? start : CGPointZero;
    // Every value past 1, infinity included, must land exactly on D, the last point.
    for (float t : {1.000001f, 1.1f, 1.5f, 2.0f, 100.0f, 1e30f, inf}) {
      spline->update(t);
      EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccpAdd(origin, d), 1e-3f)) << t;
    }
    for (float t : {-0.000001f, -0.1f, -0.25f, -1.0f}) {
      spline->update(t);
      const CGPoint at = ccpSub(node->position(), origin);
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << t;
      // Only just before 0 is the node expected at A; further back the first segment runs on, so
      // for tension 0 and 0.5 only finite values are checked.
      if (t > -0.001f) {
        EXPECT_TRUE(ccpFuzzyEqual(at, a, 1e-3f)) << t;
      }
      if (spline->tension() == 1) {
        EXPECT_FLOAT_EQ(at.y, 0) << t;  // a smooth step along the straight line from A to B
      }
    }
    // These results aren't checked; the calls only have to run.
    for (float t : {-1e30f, -inf, std::numeric_limits<float>::quiet_NaN()})
      spline->update(t);  // defined, not read past
  }

  // Overshooting eases run by the manager end on the last point.
  using Ease = Ptr<CCAction> (*)(CCActionInterval*);
  // Back-in goes below 0, back-out goes above 1 and elastic in-out goes both ways, so each drives
  // the spline outside 0 to 1 while it runs.
  const Ease eases[] = {
      [](CCActionInterval* x) -> Ptr<CCAction> { return CCEaseBackIn::actionWithAction(x); },
      [](CCActionInterval* x) -> Ptr<CCAction> { return CCEaseBackOut::actionWithAction(x); },
      [](CCActionInterval* x) -> Ptr<CCAction> { return CCEaseElasticInOut::actionWithAction(x); },
  };
  for (Ease ease : eases) {
    run(ease(CCCatmullRomTo::actionWithDuration(1, pointsOf({a, b, c, d}).get()).get()).get());
    // Seventy frames of 1/60 s give a margin over the one-second duration; the loop stops once the
    // manager has dropped the action.
    for (int i = 0; i < 70 && manager->numberOfRunningActionsInTarget(node.get()) > 0; ++i) {
      frames(1, 1 / 60.0f);
      ASSERT_TRUE(std::isfinite(node->position().x) && std::isfinite(node->position().y)) << i;
    }
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
    EXPECT_TRUE(ccpFuzzyEqual(node->position(), d, 1e-3f));
  }
}

// Reads clamp to the ends: -1 gives the first point, while 5 and 99 give the last.
TEST(ActionSplinePointArrayTest, ClampedReadsReversalsAndSharing) {
  auto points = pointsOf({ccp(0, 0), ccp(1, 0), ccp(2, 0), ccp(3, 0), ccp(4, 0)});
  EXPECT_EQ(points->getControlPointAtIndex(-1), ccp(0, 0));
  EXPECT_EQ(points->getControlPointAtIndex(5), ccp(4, 0));
  EXPECT_EQ(points->getControlPointAtIndex(99), ccp(4, 0));

  // reverse() returns a new array and leaves the receiver as it was; reverseInline() reverses in
  // place.
  auto reversed = points->reverse();
  EXPECT_EQ(reversed->getControlPointAtIndex(0), ccp(4, 0));
  EXPECT_EQ(points->getControlPointAtIndex(0), ccp(0, 0));  // the receiver is unchanged
  points->reverseInline();
  const float expected[] = {4, 3, 2, 1, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(points->getControlPointAtIndex(i).x, expected[i]);

  auto copy = points->copy();
  copy->replaceControlPoint(ccp(9, 9), 0);
  EXPECT_EQ(points->getControlPointAtIndex(0), ccp(4, 0));
  // Index 5 is one past the end of five points; reading any index from an empty array asserts as
  // well.
  EXPECT_THROW(copy->removeControlPointAtIndex(5), platform::AssertionFailure);
  EXPECT_THROW(CCPointArray::arrayWithCapacity(0)->getControlPointAtIndex(0), platform::AssertionFailure);

  // An action and its copy share the array.
  auto spline = CCCatmullRomTo::actionWithDuration(1, points.get());
  auto splineCopy = platform::ptr_cast<CCCardinalSplineTo>(spline->copy());
  points->addControlPoint(ccp(7, 7));
  EXPECT_EQ(splineCopy->points(), points.get());
  EXPECT_EQ(splineCopy->points()->count(), 6u);
}

}  // namespace
