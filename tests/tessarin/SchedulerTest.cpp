/*
 * Tests CCScheduler's per-tick order, when timers fire and with what step, repeat and delay
 * counts, and changes made to the scheduler from inside a running callback. Each SchedulerTarget
 * appends a Call to the fixture's shared vector, so a test can compare the exact sequence of names
 * and steps across several ticks. Hooks run right after a call is recorded, which lets a callback
 * unschedule or reschedule mid-tick. Retain counts show whether the scheduler still holds a
 * target: makeObject gives 1, and each live scheduler record adds one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CCScheduler.h"
#include "platform/Assert.h"
#include "platform/ClassInfo.h"
#include "platform/Log.h"
#include "support/LogCapture.h"

using platform::Object;
using platform::Ptr;

namespace {

// One recorded callback, "name.method" plus the step it received; the defaulted == compares dt
// exactly, so expected steps must match bit for bit.
struct Call {
  std::string who;
  float dt;
  bool operator==(const Call&) const = default;
};

// Lets gtest print readable Call vectors when an EXPECT_EQ on calls fails.
std::ostream& operator<<(std::ostream& os, const Call& c) { return os << c.who << "(" << c.dt << ")"; }

// A scheduling target with named per-tick methods; every call is recorded and
// may run a hook (to change the scheduler from inside a tick).
class SchedulerTarget : public Object {
 public:
  OBJECT_DECLARE_CLASS(SchedulerTarget)
  SchedulerTarget() = default;
  SchedulerTarget(std::string name, std::vector<Call>* calls) : name_(std::move(name)), calls_(calls) {}

  void update(ccTime dt) { record("update", dt); }
  void tick(ccTime dt) { record("tick", dt); }
  void tock(ccTime dt) { record("tock", dt); }
  void tack(ccTime dt) { record("tack", dt); }

  // Keyed by the method name without the colon ("tick"), not by the selector string.
  std::map<std::string, std::function<void()>> hooks;
  // Run by the destructor, as a node's cleanup talks to its scheduler.
  std::function<void(Object*)> onDestroy;

 protected:
  // Protected because instances are reference counted; the object goes only when the last Ptr or
  // scheduler retain lets go.
  ~SchedulerTarget() override {
    if (onDestroy) onDestroy(this);
  }

 private:
  // Records first and then runs the hook, so a call is logged even when its hook unschedules the
  // very timer that made it.
  void record(const std::string& method, ccTime dt) {
    if (calls_) calls_->push_back({name_ + "." + method, dt});
    if (auto it = hooks.find(method); it != hooks.end()) it->second();
  }
  std::string name_;
  // Stays null for a default-constructed target, which then records nothing.
  std::vector<Call>* calls_ = nullptr;
};

}  // namespace

// The scheduler finds callbacks by these selector names; a name not registered here, such as
// "missing:", fails an assertion when scheduled.
OBJECT_DEFINE_CLASS(SchedulerTarget, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "update:", &SchedulerTarget::update);
  c.addMethod(platform::Purpose::Callback, "tick:", &SchedulerTarget::tick);
  c.addMethod(platform::Purpose::Callback, "tock:", &SchedulerTarget::tock);
  c.addMethod(platform::Purpose::Callback, "tack:", &SchedulerTarget::tack);
})

namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  Ptr<SchedulerTarget> target(const std::string& name) { return platform::makeObject<SchedulerTarget>(name, &calls); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.who);
    return out;
  }
  void tick(float dt, int times = 1) {
    for (int i = 0; i < times; ++i) scheduler->update(dt);
  }

  std::vector<Call> calls;
  // A fresh scheduler per test, so no records carry over between tests.
  Ptr<CCScheduler> scheduler = platform::makeObject<CCScheduler>();
};

// The system-priority entry runs first though registered last; the rest run by ascending priority,
// ties in registration order (p0a before p0b), and timers only after every update.
TEST_F(SchedulerTest, OneTickRunsTheSystemEntryThenUpdatesByPriorityThenTimers) {
  auto timers = target("timers");
  auto p5a = target("p5a"), p0a = target("p0a"), pm5 = target("pm5"), p0b = target("p0b"), p5b = target("p5b");
  auto system = target("system");
  scheduler->scheduleSelector("tick:", timers.get(), 0, false);
  scheduler->scheduleUpdateForTarget(p5a.get(), 5, false);
  scheduler->scheduleUpdateForTarget(p0a.get(), 0, false);
  scheduler->scheduleUpdateForTarget(pm5.get(), -5, false);
  scheduler->scheduleUpdateForTarget(p0b.get(), 0, false);
  scheduler->scheduleUpdateForTarget(p5b.get(), 5, false);
  // Registered the way the director registers its action manager: last, at
  // the system priority, and still first.
  scheduler->scheduleUpdateForTarget(system.get(), kCCSchedulerPrioritySystem, false);

  tick(0.016f);  // the timer's first step only starts it
  EXPECT_EQ(names(), (std::vector<std::string>{"system.update", "pm5.update", "p0a.update", "p0b.update", "p5a.update",
                                               "p5b.update"}));
  calls.clear();
  tick(0.016f);
  EXPECT_EQ(names(), (std::vector<std::string>{"system.update", "pm5.update", "p0a.update", "p0b.update", "p5a.update",
                                               "p5b.update", "timers.tick"}));
}

// With interval 0 the first update only starts the timer; later ticks pass their own step, giving
// 0.2 then 0.3 and never 0.1.
TEST_F(SchedulerTest, IntervalZeroFiresFromTheSecondTickWithThatTicksStep) {
  auto t = target("t");
  scheduler->scheduleSelector("tick:", t.get(), 0, false);
  scheduler->update(0.1f);
  scheduler->update(0.2f);
  scheduler->update(0.3f);
  EXPECT_EQ(calls, (std::vector<Call>{{"t.tick", 0.2f}, {"t.tick", 0.3f}}));
}

// Delay 0.5 with 0.2 steps: the first tick only starts the timer, the next two bring 0.4, and the
// fourth brings 0.6, which reaches the delay and is passed in whole.
TEST_F(SchedulerTest, OnceTimerFiresOnTheFourthTickWithTheElapsedTimeAndGoes) {
  auto t = target("t");
  EXPECT_EQ(t->retainCount(), 1u);
  // Arguments after paused are repeat 0 and delay 0.5, so the timer fires once.
  scheduler->scheduleSelector("tick:", t.get(), 0, false, 0, 0.5f);  // scheduleOnce
  EXPECT_EQ(t->retainCount(), 2u);
  tick(0.2f, 3);
  EXPECT_TRUE(calls.empty());
  tick(0.2f);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0].dt, 0.6f, 1e-5);
  EXPECT_EQ(t->retainCount(), 1u);  // timer and record gone
  tick(0.2f, 5);
  EXPECT_EQ(calls.size(), 1u);
}

// Repeat 2 with interval 1 over ten 1.0 steps gives exactly three calls, then the record is freed
// and the retain dropped.
TEST_F(SchedulerTest, RepeatCountsGiveOneMoreCallThanTheRepeat) {
  auto t = target("t");
  auto keep = target("keep");
  scheduler->scheduleSelector("tick:", t.get(), 1.0f, false, 2, 0);
  tick(1.0f, 10);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(t->retainCount(), 1u);

  // With a delay: the first call after the delay, then `repeat` more.
  calls.clear();
  // Steps of 0.5: the timer starts on tick 1 and reaches 2.5 after five more ticks, then 1.0 two
  // ticks later, and repeat 1 ends it; tack at 100 never fires in 10 seconds.
  scheduler->scheduleSelector("tock:", keep.get(), 1.0f, false, 1, 2.5f);
  scheduler->scheduleSelector("tack:", keep.get(), 100.0f, false);  // keeps the record
  tick(0.5f, 20);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FLOAT_EQ(calls[0].dt, 2.5f);
  EXPECT_FLOAT_EQ(calls[1].dt, 1.0f);
  EXPECT_EQ(keep->retainCount(), 2u);
}

// The second schedule logs once with both intervals to four places and keeps a single timer.
TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesTheInterval) {
  auto t = target("t");
  std::vector<std::string> log;
  {
    testsupport::LogCapture capture;
    scheduler->scheduleSelector("tick:", t.get(), 1.0f, false);
    scheduler->scheduleSelector("tick:", t.get(), 2.0f, false);
    log = capture.lines();
  }
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "Tessarin: CCScheduler#scheduleSelector. Selector already scheduled. Updating interval from: 1.0000 to "
            "2.0000");
  // The 2.0 interval holds: tick 1 only starts, tick 2 reaches 1.0, and tick 3 reaches 2.0 and
  // fires.
  tick(1.0f, 2);
  EXPECT_TRUE(calls.empty());
  tick(1.0f);
  EXPECT_EQ(calls.size(), 1u);

  // The target's record is unpaused, so asking for paused here fails an assertion.
  EXPECT_THROW(scheduler->scheduleSelector("tock:", t.get(), 1.0f, true), platform::AssertionFailure);
  auto other = target("other");
  EXPECT_THROW(scheduler->scheduleSelector("missing:", other.get(), 1.0f, false), platform::AssertionFailure);
  EXPECT_EQ(other->retainCount(), 1u);  // no record left behind
  // A CCScheduler has no update: method, so scheduling its update is refused.
  EXPECT_THROW(scheduler->scheduleUpdateForTarget(platform::makeObject<CCScheduler>().get(), 0, false),
               platform::AssertionFailure);  // no update: method
}

// t's first timer removes itself during its own call; the two after it still fire in the same tick
// and are not skipped.
TEST_F(SchedulerTest, ATimerThatUnschedulesItselfDoesNotMakeTheNextOneSkip) {
  auto t = target("t");
  t->hooks["tick"] = [&] { scheduler->unscheduleSelector("tick:", t.get()); };
  for (const char* sel : {"tick:", "tock:", "tack:"}) scheduler->scheduleSelector(sel, t.get(), 0, false);
  tick(0.1f, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"t.tick", "t.tock", "t.tack"}));
  calls.clear();
  tick(0.1f);
  EXPECT_EQ(names(), (std::vector<std::string>{"t.tock", "t.tack"}));

  // Removing an earlier timer from a later one's call: the rest still run once.
  calls.clear();
  t->hooks.clear();
  t->hooks["tack"] = [&] { scheduler->unscheduleSelector("tock:", t.get()); };
  // A re-added selector goes to the end of the target's timer list.
  scheduler->scheduleSelector("tick:", t.get(), 0, false);  // appended: tock, tack, tick
  tick(0.1f);                                               // tick only starts
  EXPECT_EQ(names(), (std::vector<std::string>{"t.tock", "t.tack"}));
  calls.clear();
  tick(0.1f);
  EXPECT_EQ(names(), (std::vector<std::string>{"t.tack", "t.tick"}));
}

// Emptying a's timers inside a's own call skips its tock, frees a's record after the turn and
// drops the retain.
TEST_F(SchedulerTest, ATargetEmptiedDuringItsTurnIsDroppedAfterItUnlessRefilled) {
  auto a = target("a"), b = target("b");
  a->hooks["tick"] = [&] { scheduler->unscheduleAllSelectorsForTarget(a.get()); };
  scheduler->scheduleSelector("tick:", a.get(), 0, false);
  scheduler->scheduleSelector("tock:", a.get(), 0, false);
  scheduler->scheduleSelector("tick:", b.get(), 0, false);
  tick(0.1f, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.tick", "b.tick"}));
  EXPECT_EQ(a->retainCount(), 1u);

  calls.clear();
  a->hooks["tick"] = [&] {
    scheduler->unscheduleAllSelectorsForTarget(a.get());
    scheduler->scheduleSelector("tack:", a.get(), 0, false);
  };
  scheduler->scheduleSelector("tick:", a.get(), 0, false);
  tick(0.1f, 4);  // tack is appended after the running index: first stepped next tick
  // Trace: tick 1 only starts a.tick; tick 2 fires it and queues tack, not stepped that turn; tick
  // 3 starts tack; tick 4 fires it. a's re-created record now follows b's.
  EXPECT_EQ(names(), (std::vector<std::string>{"b.tick", "b.tick", "a.tick", "b.tick", "b.tick", "a.tack"}));
  EXPECT_EQ(a->retainCount(), 2u);
}

// second has priority 7 and runs after first, so removing it inside first's update stops its call
// that same tick.
TEST_F(SchedulerTest, UpdatesRemovedDuringATickAreOnlyMarked) {
  auto first = target("first"), second = target("second");
  first->hooks["update"] = [&] { scheduler->unscheduleUpdateForTarget(second.get()); };
  scheduler->scheduleUpdateForTarget(first.get(), 0, false);
  scheduler->scheduleUpdateForTarget(second.get(), 7, false);
  tick(0.1f);
  EXPECT_EQ(names(), (std::vector<std::string>{"first.update"}));
  EXPECT_EQ(second->retainCount(), 1u);  // purged at the end of the tick

  // Scheduled again while marked: revived with its old priority.
  calls.clear();
  // Unscheduled and scheduled again in one tick, second is revived with priority 7, not -100, so
  // it still runs after first on both ticks.
  first->hooks["update"] = [&] {
    scheduler->unscheduleUpdateForTarget(second.get());
    scheduler->scheduleUpdateForTarget(second.get(), -100, false);
  };
  scheduler->scheduleUpdateForTarget(second.get(), 7, false);
  tick(0.1f);
  tick(0.1f);
  EXPECT_EQ(names(), (std::vector<std::string>{"first.update", "second.update", "first.update", "second.update"}));
  first->hooks.clear();
  // second is still scheduled, so a second schedule of its update fails an assertion.
  EXPECT_THROW(scheduler->scheduleUpdateForTarget(second.get(), 0, false), platform::AssertionFailure);
}

// Scale 0.5 turns every 0.1 step into 0.05 for updates and timers alike; the timer's first tick
// still only starts it.
TEST_F(SchedulerTest, TimeScaleScalesEveryStep) {
  auto u = target("u"), t = target("t");
  scheduler->scheduleUpdateForTarget(u.get(), 0, false);
  scheduler->scheduleSelector("tick:", t.get(), 0, false);
  scheduler->setTimeScale(0.5f);
  tick(0.1f, 2);
  EXPECT_EQ(calls, (std::vector<Call>{{"u.update", 0.05f}, {"u.update", 0.05f}, {"t.tick", 0.05f}}));
  calls.clear();
  scheduler->setTimeScale(1.0f);
  scheduler->update(0.1f);
  EXPECT_EQ(calls, (std::vector<Call>{{"u.update", 0.1f}, {"t.tick", 0.1f}}));
}

// Null or empty arguments are a no-op when both are missing, and fail an assertion when only one
// is.
TEST_F(SchedulerTest, UnscheduleArgumentsAndPausedQueries) {
  scheduler->unscheduleSelector("", nullptr);  // nothing
  auto t = target("t");
  EXPECT_THROW(scheduler->unscheduleSelector("tick:", nullptr), platform::AssertionFailure);
  EXPECT_THROW(scheduler->unscheduleSelector("", t.get()), platform::AssertionFailure);
  scheduler->unscheduleSelector("tick:", t.get());  // not scheduled: nothing
  scheduler->unscheduleUpdateForTarget(nullptr);
  scheduler->unscheduleAllSelectorsForTarget(nullptr);

  scheduler->scheduleUpdateForTarget(t.get(), 0, true);
  // isTargetPaused answers from timer records, so an update-only entry reads as not paused even
  // when it is.
  EXPECT_FALSE(scheduler->isTargetPaused(t.get()));  // only an update entry: NO
  tick(0.1f);
  EXPECT_TRUE(calls.empty());
  scheduler->resumeTarget(t.get());
  tick(0.1f);
  EXPECT_EQ(calls.size(), 1u);
  scheduler->scheduleSelector("tick:", t.get(), 0, false);
  scheduler->pauseTarget(t.get());
  EXPECT_TRUE(scheduler->isTargetPaused(t.get()));
}

// Min priority 0 removes every timer, and updates at 0 or above. withTimers loses its -3 update
// because it had timers; updateOnly at -3 keeps its retain.
TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityTakesEveryTimerTargetsUpdateToo) {
  auto withTimers = target("withTimers"), updateOnly = target("updateOnly"), positive = target("positive");
  scheduler->scheduleUpdateForTarget(withTimers.get(), -3, false);
  scheduler->scheduleSelector("tick:", withTimers.get(), 0, false);
  scheduler->scheduleUpdateForTarget(updateOnly.get(), -3, false);
  scheduler->scheduleUpdateForTarget(positive.get(), 3, false);
  scheduler->unscheduleAllSelectorsWithMinPriority(0);
  EXPECT_EQ(withTimers->retainCount(), 1u);
  EXPECT_EQ(updateOnly->retainCount(), 2u);
  EXPECT_EQ(positive->retainCount(), 1u);
  tick(0.1f, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"updateOnly.update", "updateOnly.update"}));
}

TEST_F(SchedulerTest, PauseAllThenResumeTheSetRestoresEveryTarget) {
  auto system = target("system"), u = target("u"), t = target("t");
  scheduler->scheduleUpdateForTarget(system.get(), kCCSchedulerPrioritySystem, false);
  scheduler->scheduleUpdateForTarget(u.get(), 1, false);
  scheduler->scheduleUpdateForTarget(t.get(), 0, false);
  scheduler->scheduleSelector("tick:", t.get(), 0, false);
  auto paused = scheduler->pauseAllTargets();
  // Three distinct targets, with t counted once.
  EXPECT_EQ(paused.size(), 3u);  // t once, though it has timers and an update
  tick(0.1f, 2);
  EXPECT_TRUE(calls.empty());
  scheduler->resumeTargets(paused);
  tick(0.1f, 2);
  // Paused ticks never stepped t's timer, so the first tick after resuming only starts it.
  EXPECT_EQ(names(), (std::vector<std::string>{"system.update", "t.update", "u.update", "system.update", "t.update",
                                               "u.update", "t.tick"}));
}

// A block timer is keyed by name and owner, and an empty block fails an assertion.
TEST_F(SchedulerTest, BlockTimersByKey) {
  auto owner = target("owner");
  std::vector<float> got;
  scheduler->scheduleBlockForKey("k", owner.get(), 0, false, 1, 0, [&](ccTime dt) { got.push_back(dt); });
  EXPECT_THROW(scheduler->scheduleBlockForKey("k2", owner.get(), 0, false, 1, 0, {}), platform::AssertionFailure);
  tick(0.25f, 6);
  // Six 0.25 ticks: one starts the timer, two fire it (repeat 1), then the record goes and the
  // owner is released.
  EXPECT_EQ(got, (std::vector<float>{0.25f, 0.25f}));  // repeat 1: two calls, then it removes itself
  EXPECT_EQ(owner->retainCount(), 1u);

  scheduler->scheduleBlockForKey("k", owner.get(), 0, false, kCCRepeatIndefinitely, 0,
                                 [&](ccTime dt) { got.push_back(dt); });
  // kCCRepeatIndefinitely: of two ticks only the second fires; after unscheduling no more calls,
  // so three in all.
  tick(0.25f, 2);
  scheduler->unscheduleBlockForKey("k", owner.get());
  tick(0.25f, 2);
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(owner->retainCount(), 1u);
}

// Only the scheduler holds t, so unscheduleAllSelectors destroys it, and its destructor re-enters
// the scheduler for itself; it must be dropped just once.
TEST_F(SchedulerTest, ATargetWhoseDestructorUnschedulesItselfIsDroppedOnce) {
  auto t = target("t");
  scheduler->scheduleSelector("tick:", t.get(), 0, false);
  int destroyed = 0;
  t->onDestroy = [&](Object* self) {
    ++destroyed;
    scheduler->unscheduleAllSelectorsForTarget(self);
  };
  t.reset();  // only the scheduler holds it now
  scheduler->unscheduleAllSelectors();
  EXPECT_EQ(destroyed, 1);
  tick(0.1f, 2);
  EXPECT_TRUE(calls.empty());
}

// Destroying the scheduler gives back every retain it held, timer or update.
TEST_F(SchedulerTest, DestroyingTheSchedulerReleasesEveryTarget) {
  auto a = target("a"), b = target("b");
  scheduler->scheduleSelector("tick:", a.get(), 1, false);
  scheduler->scheduleUpdateForTarget(b.get(), 4, false);
  scheduler.reset();
  EXPECT_EQ(a->retainCount(), 1u);
  EXPECT_EQ(b->retainCount(), 1u);
}

}  // namespace
