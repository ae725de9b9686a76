#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCScheduler.h"
#include "platform/Assert.h"

using platform::Object;
using platform::Ptr;

namespace {

// A plain target: actions only need an object.
class ActionThing : public Object {
 public:
  OBJECT_DECLARE_CLASS(ActionThing)
  // Run by the destructor, as a node's cleanup stops its actions.
  std::function<void(Object*)> onDestroy;

 protected:
  ~ActionThing() override {
    if (onDestroy) onDestroy(this);
  }
};

// An interval action that records every progress value, its stops, and can
// run a hook from inside its update (to change the manager mid-step).
class ActionProbe : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(ActionProbe)
  static Ptr<ActionProbe> make(ccTime duration, std::string name = "probe") {
    auto p = platform::makeObject<ActionProbe>();
    p->initWithDuration(duration);
    p->name = std::move(name);
    return p;
  }
  void update(ccTime t) override {
    progress.push_back(t);
    if (log) log->push_back(name);
    if (hook) {
      auto running = hook;  // the hook may replace itself
      running();
    }
  }
  void stop() override {
    ++stops;
    CCActionInterval::stop();
  }
  std::string name;
  std::vector<float> progress;
  std::vector<std::string>* log = nullptr;
  std::function<void()> hook;
  int stops = 0;
};

// Files itself under another target when started, as an action that drives a
// forced target does.
class RedirectedAction : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(RedirectedAction)
  void startWithTarget(Object* target) override {
    CCActionInterval::startWithTarget(target);
    originalTarget_ = forced;
  }
  void update(ccTime) override { ++updates; }
  Object* forced = nullptr;
  int updates = 0;
};

class ActionShow : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(ActionShow)
  void update(ccTime t) override { got.push_back(t); }
  std::vector<float> got;
};

}  // namespace

OBJECT_DEFINE_CLASS(ActionThing, platform::Object)
OBJECT_DEFINE_CLASS(ActionProbe, CCActionInterval)
OBJECT_DEFINE_CLASS(RedirectedAction, CCActionInterval)
OBJECT_DEFINE_CLASS(ActionShow, CCActionInstant)

namespace {

class ActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered the way the director registers it.
    scheduler->scheduleUpdateForTarget(manager.get(), kCCSchedulerPrioritySystem, false);
  }
  void TearDown() override { scheduler->unscheduleAllSelectors(); }
  void frames(int n, ccTime dt = 0.1f) {
    for (int i = 0; i < n; ++i) scheduler->update(dt);
  }

  Ptr<CCScheduler> scheduler = platform::makeObject<CCScheduler>();
  Ptr<CCActionManager> manager = platform::makeObject<CCActionManager>();
  Ptr<ActionThing> node = platform::makeObject<ActionThing>();
};

TEST_F(ActionTest, IntervalActionSteppedByTheSchedulerReceivesProgressAndIsRemovedWhenDone) {
  auto probe = ActionProbe::make(0.5f);
  manager->addAction(probe.get(), node.get(), false);
  EXPECT_EQ(probe->target(), node.get());  // started when added
  EXPECT_EQ(node->retainCount(), 2u);
  EXPECT_EQ(probe->retainCount(), 2u);

  frames(5);
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 1u);
  frames(1);
  const float expected[] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  ASSERT_EQ(probe->progress.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(probe->progress[i], expected[i], 1e-6) << i;
  EXPECT_EQ(probe->progress.back(), 1.0f);
  EXPECT_EQ(probe->stops, 1);
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
  EXPECT_EQ(node->retainCount(), 1u);   // entry gone, target released
  EXPECT_EQ(probe->retainCount(), 1u);  // action released
  EXPECT_EQ(probe->target(), nullptr);
  EXPECT_EQ(probe->originalTarget(), node.get());
  frames(3);
  EXPECT_EQ(probe->progress.size(), 6u);
}

TEST_F(ActionTest, IntervalTimeModel) {
  // A big step gives exactly 1.
  auto probe = ActionProbe::make(1.0f);
  probe->startWithTarget(node.get());
  probe->step(5);
  probe->step(5);
  EXPECT_EQ(probe->progress, (std::vector<float>{0, 1}));
  EXPECT_TRUE(probe->isDone());
  // Restarting begins at 0 again.
  probe->startWithTarget(node.get());
  EXPECT_FALSE(probe->isDone());
  probe->step(0.5f);
  EXPECT_EQ(probe->progress.back(), 0);

  // Duration 0 is stored as 2^-23 and needs two steps.
  auto zero = ActionProbe::make(0);
  EXPECT_EQ(zero->duration(), FLT_EPSILON);
  manager->addAction(zero.get(), node.get(), false);
  frames(1);
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 1u);
  frames(1, 0.001f);
  EXPECT_EQ(zero->progress, (std::vector<float>{0, 1}));
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);

  // An instant action: update(1) then done after its first step.
  auto show = platform::makeObject<ActionShow>();
  show->init();
  manager->addAction(show.get(), node.get(), false);
  frames(1, 0.3f);
  EXPECT_EQ(show->got, (std::vector<float>{1}));
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
}

TEST_F(ActionTest, NaNDurationsAndTimeStepsFinishTheAction) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Given NaN, an interval action lasts what one of duration 0 lasts.
  auto made = ActionProbe::make(nan);
  EXPECT_EQ(made->duration(), FLT_EPSILON);
  manager->addAction(made.get(), node.get(), false);
  frames(2);
  EXPECT_EQ(made->progress, (std::vector<float>{0, 1}));
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);

  // A NaN set later counts as 0.
  auto set = ActionProbe::make(1);
  set->setDuration(nan);
  EXPECT_EQ(set->duration(), 0);
  manager->addAction(set.get(), node.get(), false);
  frames(1);
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);

  // A NaN time step ends a running action at its end state.
  auto stepped = ActionProbe::make(1);
  stepped->startWithTarget(node.get());
  stepped->step(0.1f);
  stepped->step(nan);
  EXPECT_EQ(stepped->progress, (std::vector<float>{0, 1}));
  EXPECT_TRUE(stepped->isDone());
}

TEST_F(ActionTest, CopiesAndReverse) {
  auto probe = ActionProbe::make(0.7f);
  probe->setTag(5);
  auto copy = probe->copy();
  EXPECT_TRUE(copy->isKindOfClass(ActionProbe::staticClass()));
  EXPECT_EQ(copy->tag(), kCCNoTag);
  EXPECT_FLOAT_EQ(static_cast<CCActionInterval*>(copy.get())->duration(), 0.7f);
  EXPECT_EQ(copy->target(), nullptr);

  auto plain = CCAction::action();
  plain->setTag(9);
  EXPECT_EQ(plain->copy()->tag(), 9);

  auto show = platform::makeObject<ActionShow>();
  show->init();
  show->setTag(3);
  auto reversed = show->reverse();
  ASSERT_TRUE(reversed);
  EXPECT_TRUE(reversed->isKindOfClass(ActionShow::staticClass()));
  EXPECT_EQ(reversed->tag(), kCCNoTag);

  EXPECT_THROW(probe->reverse(), platform::AssertionFailure);
  EXPECT_THROW(probe->getAmplitudeRate(), platform::AssertionFailure);
}

TEST_F(ActionTest, AnActionThatStopsItsOwnTargetsActionsDuringItsStep) {
  auto stopper = ActionProbe::make(1.0f, "stopper"), other = ActionProbe::make(1.0f, "other");
  auto later = ActionProbe::make(1.0f, "later");
  std::vector<std::string> log;
  for (auto* p : {stopper.get(), other.get(), later.get()}) p->log = &log;
  manager->addAction(stopper.get(), node.get(), false);
  manager->addAction(other.get(), node.get(), false);
  stopper->hook = [&] { manager->removeAllActionsFromTarget(node.get()); };
  ActionProbe* raw = stopper.get();
  stopper.reset();  // only the manager holds it now: it must survive its own step
  other.reset();

  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"stopper"}));
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
  EXPECT_EQ(node->retainCount(), 1u);  // entry deleted at the end of its turn
  (void)raw;

  // Stopping everything and running a new one: the entry survives and the new
  // action is first stepped in the next frame.
  auto again = ActionProbe::make(1.0f, "again");
  again->log = &log;
  again->hook = [&] {
    manager->removeAllActionsFromTarget(node.get());
    manager->addAction(later.get(), node.get(), false);
    again->hook = nullptr;
  };
  manager->addAction(again.get(), node.get(), false);
  log.clear();
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"again"}));
  EXPECT_EQ(again->stops, 0);  // removed, never stopped
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 1u);
  frames(1);
  EXPECT_EQ(later->progress, (std::vector<float>{0}));
}

TEST_F(ActionTest, RemovingTheSteppedActionAtPositionZeroStepsTheNextInTheSamePass) {
  auto first = ActionProbe::make(1.0f, "first"), second = ActionProbe::make(1.0f, "second");
  std::vector<std::string> log;
  first->log = second->log = &log;
  first->hook = [&] { manager->removeAction(first.get()); };
  manager->addAction(first.get(), node.get(), false);
  manager->addAction(second.get(), node.get(), false);
  frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));
  EXPECT_EQ(first->retainCount(), 1u);
}

TEST_F(ActionTest, PausedTargetsWaitAndThePausedFlagCountsOnlyForANewEntry) {
  auto waiting = ActionProbe::make(1.0f);
  manager->addAction(waiting.get(), node.get(), true);  // a node that is not running
  EXPECT_EQ(waiting->target(), node.get());             // started at once
  frames(3);
  EXPECT_TRUE(waiting->progress.empty());
  manager->resumeTarget(node.get());  // what the node's onEnter does
  frames(1);
  EXPECT_EQ(waiting->progress, (std::vector<float>{0}));

  auto extra = ActionProbe::make(1.0f);
  manager->addAction(extra.get(), node.get(), true);  // the entry exists and runs
  frames(1);
  EXPECT_EQ(extra->progress.size(), 1u);

  auto paused = manager->pauseAllRunningActions();
  EXPECT_EQ(paused.size(), 1u);
  frames(2);
  EXPECT_EQ(extra->progress.size(), 1u);
  manager->resumeTargets(paused);
  frames(1);
  EXPECT_EQ(extra->progress.size(), 2u);
  manager->pauseTarget(platform::makeObject<ActionThing>().get());  // no entry: nothing
}

TEST_F(ActionTest, ActionsAddedDuringAFrameAndLookupsByTag) {
  auto other = platform::makeObject<ActionThing>();
  auto first = ActionProbe::make(1.0f, "first"), spawned = ActionProbe::make(1.0f, "spawned");
  std::vector<std::string> log;
  first->log = spawned->log = &log;
  first->hook = [&] {
    first->hook = nullptr;
    manager->addAction(spawned.get(), other.get(), false);  // a new entry comes later
  };
  manager->addAction(first.get(), node.get(), false);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "spawned"}));

  EXPECT_THROW(manager->addAction(first.get(), node.get(), false), platform::AssertionFailure);
  EXPECT_THROW(manager->addAction(nullptr, node.get(), false), platform::AssertionFailure);
  EXPECT_THROW(manager->getActionByTag(kCCNoTag, node.get()), platform::AssertionFailure);
  EXPECT_THROW(manager->removeActionByTag(kCCNoTag, node.get()), platform::AssertionFailure);
  EXPECT_THROW(manager->removeActionByTag(1, nullptr), platform::AssertionFailure);

  first->setTag(7);
  EXPECT_EQ(manager->getActionByTag(7, node.get()), first.get());
  EXPECT_EQ(manager->getActionByTag(7, other.get()), nullptr);
  manager->removeActionByTag(7, node.get());
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
  manager->removeAction(ActionProbe::make(1).get());  // never added: nothing
  manager->removeAction(nullptr);
  manager->removeAllActionsFromTarget(nullptr);
}

TEST_F(ActionTest, AnActionFiledUnderAnotherTargetIsStillRemovedWhenDone) {
  auto forced = platform::makeObject<ActionThing>();
  auto redirected = platform::makeObject<RedirectedAction>();
  redirected->initWithDuration(0.2f);
  redirected->forced = forced.get();
  manager->addAction(redirected.get(), node.get(), false);
  frames(5);
  EXPECT_EQ(redirected->updates, 3);
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(node.get()), 0u);
  EXPECT_EQ(node->retainCount(), 1u);
}

TEST_F(ActionTest, ATargetWhoseDestructorStopsItsActionsIsDroppedOnce) {
  auto thing = platform::makeObject<ActionThing>();
  int destroyed = 0;
  thing->onDestroy = [&](Object* self) {
    ++destroyed;
    manager->removeAllActionsFromTarget(self);
  };
  auto probe = ActionProbe::make(0.1f);
  manager->addAction(probe.get(), thing.get(), false);
  thing.reset();  // only the manager holds it now
  frames(3);      // finishes; deleting the entry releases the target
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(probe->stops, 1);
}

TEST_F(ActionTest, DestroyingTheManagerReleasesActionsAndTargets) {
  auto probe = ActionProbe::make(1.0f);
  manager->addAction(probe.get(), node.get(), false);
  scheduler->unscheduleAllSelectors();
  manager.reset();
  EXPECT_EQ(node->retainCount(), 1u);
  EXPECT_EQ(probe->retainCount(), 1u);
  EXPECT_EQ(probe->stops, 0);
}

}  // namespace

// On a real node with the director's scheduler and manager (no view needed).
#include "CCDirector.h"
#include "CCNode.h"

namespace {

TEST(ActionOnNodeTest, AnActionOnANodeThatIsNotRunningWaitsForItsOnEnter) {
  CCDirector* director = CCDirector::sharedDirector();
  {
    Ptr<CCNode> node = CCNode::node();
    ASSERT_TRUE(node);
    auto probe = ActionProbe::make(0.3f);
    node->runAction(probe.get());
    EXPECT_EQ(probe->target(), node.get());  // started at once
    director->scheduler()->update(0.1f);
    EXPECT_TRUE(probe->progress.empty());
    node->onEnter();
    for (int i = 0; i < 5; ++i) director->scheduler()->update(0.1f);
    EXPECT_EQ(probe->progress.size(), 4u);
    EXPECT_EQ(probe->progress.back(), 1.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // Stopping all of the node's actions from inside one of them.
    auto stopper = ActionProbe::make(1.0f);
    stopper->hook = [n = node.get()] { n->stopAllActions(); };
    node->runAction(stopper.get());
    stopper.reset();
    director->scheduler()->update(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->retainCount(), 1u);
    node->onExit();
  }
  CCDirector::purgeSharedDirector();
}

}  // namespace
