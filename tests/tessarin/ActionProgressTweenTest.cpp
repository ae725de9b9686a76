// The progress actions on a progress timer and the tween on a property named
// by key, stepped by hand with fixed time steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCActionProgressTimer.h"
#include "CCActionTween.h"
#include "CCNode.h"
#include "CCProgressTimer.h"
#include "CCSprite.h"
#include "support/DirectorTestFixture.h"

using platform::Ptr;

namespace {

// Starts the action on the target and steps it: the first step gives progress
// 0, then each step adds `dt`; returns the values read after each step.
template <class Read>
std::vector<float> run(CCActionInterval* action, platform::Object* target, float dt, int steps, Read read) {
  std::vector<float> values;
  action->startWithTarget(target);
  action->step(0);
  values.push_back(read());
  for (int i = 0; i < steps; ++i) {
    action->step(dt);
    values.push_back(read());
  }
  return values;
}

// Sprites and timers need the engine's shaders: a director on a GL surface.
class ProgressTweenTest : public testsupport::DirectorTestFixture {};

Ptr<CCProgressTimer> timerAt(float percentage) {
  Ptr<CCProgressTimer> timer = CCProgressTimer::progressWithSprite(CCSprite::node().get());
  timer->setPercentage(percentage);
  return timer;
}

TEST_F(ProgressTweenTest, ProgressToAndFromToRunLinearly) {
  struct Case {
    const char* name;
    Ptr<CCActionInterval> action;
    float start;
    std::vector<float> expected;  // at 0, 1/4, 1/2, 3/4 and all of the duration
  };
  const Case cases[] = {
      {"to 100 from a full timer restarts from 0", CCProgressTo::actionWithDuration(2, 100), 100, {0, 25, 50, 75, 100}},
      {"to 100 from 40", CCProgressTo::actionWithDuration(2, 100), 40, {40, 55, 70, 85, 100}},
      {"to 0 from a full timer stays at 0", CCProgressTo::actionWithDuration(2, 0), 100, {0, 0, 0, 0, 0}},
      {"from 100 to 0 whatever the timer shows",
       CCProgressFromTo::actionWithDuration(2, 100, 0),
       30,
       {100, 75, 50, 25, 0}},
      {"from 100 to 0 reversed",
       ptr_cast<CCActionInterval>(CCProgressFromTo::actionWithDuration(2, 100, 0)->reverse()),
       30,
       {0, 25, 50, 75, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.action, nullptr);
    EXPECT_FLOAT_EQ(c.action->duration(), 2);
    Ptr<CCProgressTimer> timer = timerAt(c.start);
    EXPECT_EQ(run(c.action.get(), timer.get(), 0.5f, 4, [&] { return timer->percentage(); }), c.expected);
    EXPECT_TRUE(c.action->isDone());
    // A copy runs the same way on a fresh timer.
    Ptr<CCActionInterval> copy = ptr_cast<CCActionInterval>(c.action->copy());
    Ptr<CCProgressTimer> other = timerAt(c.start);
    EXPECT_EQ(run(copy.get(), other.get(), 0.5f, 4, [&] { return other->percentage(); }), c.expected);
  }
}

TEST_F(ProgressTweenTest, TweenSetsThePropertyByKeyAndLandsExactlyOnTheEnd) {
  Ptr<CCNode> node = CCNode::node();
  Ptr<CCActionTween> tween = CCActionTween::actionWithDuration(2, "scale", 1, 3);
  EXPECT_EQ(run(tween.get(), node.get(), 1, 1, [&] { return node->scale(); }), (std::vector<float>{1, 2}));
  tween->step(1);
  EXPECT_EQ(node->scale(), 3.0f) << "exactly the end value";
  EXPECT_TRUE(tween->isDone());

  // A copy keeps the key and values; the reverse runs back.
  Ptr<CCActionTween> copy = ptr_cast<CCActionTween>(tween->copy());
  EXPECT_EQ(copy->key(), "scale");
  EXPECT_EQ(run(copy.get(), node.get(), 1, 2, [&] { return node->scaleX(); }), (std::vector<float>{1, 2, 3}));
  Ptr<CCActionInterval> back = ptr_cast<CCActionInterval>(tween->reverse());
  EXPECT_EQ(run(back.get(), node.get(), 1, 2, [&] { return node->scaleY(); }), (std::vector<float>{3, 2, 1}));

  // The registered float property of a subclass.
  Ptr<CCProgressTimer> timer = timerAt(0);
  Ptr<CCActionTween> percent = CCActionTween::actionWithDuration(1, "percentage", 0, 100);
  EXPECT_EQ(run(percent.get(), timer.get(), 0.5f, 2, [&] { return timer->percentage(); }),
            (std::vector<float>{0, 50, 100}));
}

TEST_F(ProgressTweenTest, TweenKeyWithoutASetterLogsAndSetsNothing) {
  Ptr<CCNode> node = CCNode::node();
  for (const char* key : {"opacity", "position", "", "setScale:"}) {
    SCOPED_TRACE(key);
    Ptr<CCActionTween> tween = CCActionTween::actionWithDuration(1, key, 5, 7);
    EXPECT_EQ(run(tween.get(), node.get(), 0.5f, 2, [&] { return node->scale(); }), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(
        logCapture->count(std::string("Tessarin: CCActionTween: CCNode has no float property \"") + key + "\" to set"),
        1);
  }
}

}  // namespace
