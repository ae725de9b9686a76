// Composite and time actions driven by an action manager with fixed time
// steps: sequences, spawns, repeats (finite and endless), speed, reversed time
// and targeted actions, with their copies and reversals; instants wrapped in
// them, and infinite durations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCNode.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Ptr;

namespace {

// An interval action that logs its updates, starts and stops by name.
class CompositeProbe : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CompositeProbe)
  static Ptr<CompositeProbe> make(ccTime duration, std::string name, std::vector<std::string>* log) {
    // Builds a probe with the given duration. A null log turns off the text log, but every update
    // is still stored in progress.
    auto p = platform::makeObject<CompositeProbe>();
    p->initWithDuration(duration);
    p->name = std::move(name);
    p->log = log;
    return p;
  }
  // Runs the base start before logging, so in the log a probe's "start" always comes before its
  // first update line.
  void startWithTarget(platform::Object* target) override {
    CCActionInterval::startWithTarget(target);
    if (log) log->push_back(name + " start");
  }
  // Each t is kept in full in progress and logged as the first four characters of std::to_string.
  // For example, 1 logs as "1.00" and 0.25 logs as "0.25", which is the form the expected logs
  // below use.
  void update(ccTime t) override {
    progress.push_back(t);
    if (log) log->push_back(name + " " + std::to_string(t).substr(0, 4));
  }
  // Logs "stop" before handing over to the base stop, so the entry appears even if the base stop
  // changes the probe's state.
  void stop() override {
    if (log) log->push_back(name + " stop");
    CCActionInterval::stop();
  }
  std::string name;
  // Not owned: the vector must outlive the probe. Tests that pass nullptr get no log lines.
  std::vector<std::string>* log = nullptr;
  // Every t handed to update, in order. Tests read back() to see where a composite last drove the
  // probe.
  std::vector<float> progress;
};

}  // namespace

OBJECT_DEFINE_CLASS(CompositeProbe, CCActionInterval)

namespace {

// Each test gets its own manager, a main node that run() targets, a second node for targeted
// actions, and a shared log.
class ActionCompositeTest : public ::testing::Test {
 protected:
  // Actions are cleared first, while the nodes they target still exist. The nodes are released
  // next, and the shared director is purged last, so nothing carries into the next test.
  void TearDown() override {
    manager->removeAllActions();
    node.reset();
    other.reset();
    CCDirector::purgeSharedDirector();
  }
  // Adds the action to the main node with paused set to false, so the next update already drives
  // it.
  void run(CCAction* action) { manager->addAction(action, node.get(), false); }
  // Steps the manager n times by dt. The tests rely on a newly added action counting no time on
  // its first step, so n steps of dt advance it by (n - 1) * dt. For example, 21 steps of 0.1 s
  // cover 2 s.
  void frames(int n, ccTime dt) {
    for (int i = 0; i < n; ++i) manager->update(dt);
  }
  // True while the main node has at least one action left in the manager; finished actions are
  // dropped from it.
  bool running() const { return manager->numberOfRunningActionsInTarget(node.get()) > 0; }

  // Pairs an action with the name used in failure messages.
  struct Wrapped {
    std::string name;
    Ptr<CCAction> action;
  };
  // The action that `make` makes, alone and inside each composite that drives
  // an inner action: by progress (eases, a repeat, a targeted action on the
  // same node) and by time (a speed, an endless repeat).
  std::vector<Wrapped> aloneAndWrapped(const std::string& name, const std::function<Ptr<CCFiniteTimeAction>()>& make) {
    // Eases, the speed and the endless repeat take an interval, so make's result is cast. Each
    // call builds a new inner action, so no two entries share one.
    auto interval = [&] { return platform::ptr_cast<CCActionInterval>(make()); };
    // Eight entries in a fixed order. Tests that build two such lists line them up by index, so
    // the order must stay the same across calls.
    return {
        {name, make()},
        {"easeIn(" + name + ")", CCEaseIn::actionWithAction(interval().get(), 2)},
        {"easeExponentialIn(" + name + ")", CCEaseExponentialIn::actionWithAction(interval().get())},
        {"easeElasticOut(" + name + ")", CCEaseElasticOut::actionWithAction(interval().get())},
        {"repeat(" + name + ", 2)", CCRepeat::actionWithAction(make().get(), 2)},
        {"targeted(" + name + ")", CCTargetedAction::actionWithTarget(node.get(), make().get())},
        {"speed(" + name + ", 2)", CCSpeed::actionWithAction(interval().get(), 2)},
        {"repeatForever(" + name + ")", CCRepeatForever::actionWithAction(interval().get())},
    };
  }

  // Owned by the fixture, so actions advance only when a test calls frames() or manager->update().
  Ptr<CCActionManager> manager = platform::makeObject<CCActionManager>();
  Ptr<CCNode> node = CCNode::node();
  // Target for targeted actions, kept apart from the node the manager runs actions on.
  Ptr<CCNode> other = CCNode::node();
  // Shared by every probe a test creates, so the lines from several probes interleave in call
  // order.
  std::vector<std::string> log;
};

TEST_F(ActionCompositeTest, SequenceListsFoldFromTheLeftAndEveryActionReachesItsEnd) {
  auto a = CompositeProbe::make(1, "A", &log);
  auto b = CompositeProbe::make(2, "B", &log);
  auto c = CompositeProbe::make(3, "C", &log);

  EXPECT_EQ(CCSequence::actions({a, nullptr}), a);  // a single action comes back unwrapped
  // A null ends the list, so a leading null leaves nothing to sequence and the result is null.
  EXPECT_EQ(CCSequence::actions({nullptr, a}), nullptr);
  // An empty array is rejected by an assertion rather than yielding an empty sequence.
  EXPECT_THROW(CCSequence::actionWithArray({}), platform::AssertionFailure);

  // The null ends the list, so the trailing a is ignored: the sequence is A, B and C, lasting 1 +
  // 2 + 3 = 6 s.
  Ptr<CCFiniteTimeAction> seq = CCSequence::actions({a, b, c, nullptr, a});
  ASSERT_TRUE(seq);
  EXPECT_FLOAT_EQ(seq->duration(), 6);
  // Driven by hand here rather than through the manager. update(1) straight after the start makes
  // the sequence finish every child before the next one begins.
  seq->startWithTarget(node.get());
  seq->update(1);
  for (auto* p : {a.get(), b.get(), c.get()}) {
    ASSERT_FALSE(p->progress.empty()) << p->name;
    EXPECT_EQ(p->progress.back(), 1.0f) << p->name;
  }
  // The first two were jumped over: each is started, finished and stopped
  // before the next one starts.
  const std::vector<std::string> expected = {"A start", "A 1.00", "A stop",  "B start",
                                             "B 1.00",  "B stop", "C start", "C 1.00"};
  EXPECT_EQ(log, expected);

  // actionOne requires both actions; a null second one fails the assertion.
  EXPECT_THROW(CCSequence::actionOne(a.get(), nullptr), platform::AssertionFailure);
}

TEST_F(ActionCompositeTest, StepJumpingFromTheFirstHalfToTheEndFinishesTheFirstActionFirst) {
  auto a = CompositeProbe::make(1, "A", &log);
  auto b = CompositeProbe::make(1, "B", &log);
  // Two 1 s probes make a 2 s sequence. Half the sequence's progress belongs to each probe.
  run(CCSequence::actionOne(a.get(), b.get()).get());
  frames(2, 0.5f);  // t = 0, then 0.25
  log.clear();
  // The 5 s step takes the sequence from 0.25 to its end. A is taken from its middle to 1 and
  // stopped, then B runs from start to stop within the same step.
  frames(1, 5);  // straight to t = 1
  const std::vector<std::string> expected = {"A 1.00", "A stop", "B start", "B 1.00", "B stop"};
  EXPECT_EQ(log, expected);
  // The last step finished the sequence, so the manager has dropped it.
  EXPECT_FALSE(running());
}

TEST_F(ActionCompositeTest, SequenceStartingWithAnInstantRunsItOnTheFirstStep) {
  int calls = 0;
  auto move = CCMoveBy::actionWithDuration(1, ccp(10, 0));
  // The instant takes no time, so the sequence lasts as long as the 1 s move.
  run(CCSequence::actions({CCCallBlock::actionWithBlock([&] { ++calls; }), move}).get());
  // The first step counts no time, yet it already fires the instant and starts the move.
  frames(1, 0.1f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(node->position(), ccp(0, 0));  // the move started with progress 0
  // Eleven more steps give 1.1 s, past the end. The callback must not fire again when the sequence
  // finishes.
  frames(11, 0.1f);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(node->position().x, 10, 1e-4);
  EXPECT_FALSE(running());
}

TEST_F(ActionCompositeTest, ReversedSequenceRunsTheReversedActionsInReverseOrder) {
  auto seq =
      CCSequence::actions({CCMoveBy::actionWithDuration(1, ccp(100, 0)), CCMoveBy::actionWithDuration(1, ccp(0, 50))});
  run(seq.get());
  // 21 steps of 0.1 s make 2 s after the uncounted first step, so both legs complete: 100 right,
  // then 50 up.
  frames(21, 0.1f);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(100, 50), 1e-3f));

  // The reverse is a new 2 s sequence; running it starts from where the first left the node.
  Ptr<CCFiniteTimeAction> back = seq->reverse();
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->duration(), 2);
  run(back.get());
  // After the uncounted first step, 1 s runs the reversed vertical leg, taking (100, 50) down to
  // (100, 0).
  frames(11, 0.1f);  // the vertical leg first
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(100, 0), 1e-3f));
  // Another 1 s runs the reversed horizontal leg back to the origin, and the sequence finishes.
  frames(10, 0.1f);
  EXPECT_TRUE(ccpFuzzyEqual(node->position(), ccp(0, 0), 1e-3f));
  EXPECT_FALSE(running());

  // A sequence holding an action without a reverse cannot be reversed.
  auto noReverse =
      CCSequence::actions({CCMoveTo::actionWithDuration(1, ccp(1, 1)), CCDelayTime::actionWithDuration(1)});
  EXPECT_THROW(noReverse->reverse(), platform::AssertionFailure);
}

TEST_F(ActionCompositeTest, SpawnPadsTheShorterActionAndItsReverseMovesThePaddingToTheFront) {
  // The spawn lasts as long as its longest child: max(1, 0.5) = 1 s.
  auto spawn = CCSpawn::actions({CCMoveBy::actionWithDuration(1, ccp(100, 0)), CCScaleTo::actionWithDuration(0.5f, 3)});
  ASSERT_TRUE(spawn);
  EXPECT_FLOAT_EQ(spawn->duration(), 1);
  run(spawn.get());
  frames(6, 0.1f);  // t = 0.5: the scale has reached its end
  EXPECT_NEAR(node->position().x, 50, 1e-3);
  EXPECT_FLOAT_EQ(node->scaleX(), 3);
  // Three more steps reach 0.8 s. The scale's part is over, so later progress leaves it at 3.
  frames(3, 0.1f);
  EXPECT_FLOAT_EQ(node->scaleX(), 3);  // and stays there
  // Two more steps reach 1.0 s, which ends the spawn.
  frames(2, 0.1f);
  EXPECT_FALSE(running());

  // Starting from scale 2, the reversed scale (by 1 / 2) must end at 1.
  node->setScale(2);
  auto back = CCSpawn::actions({CCMoveBy::actionWithDuration(1, ccp(100, 0)), CCScaleBy::actionWithDuration(0.5f, 2)})
                  ->reverse();
  run(back.get());
  frames(6, 0.1f);  // t = 0.5: the reversed scale (by 0.5) has not begun yet
  EXPECT_FLOAT_EQ(node->scaleX(), 2);
  EXPECT_NEAR(node->position().x, 50, 1e-3);
  // Five more steps reach 1.0 s. The delayed scale ran over the last 0.5 s to 2 * 0.5 = 1, and the
  // reversed move returned x to 0.
  frames(5, 0.1f);
  EXPECT_FLOAT_EQ(node->scaleX(), 1);
  EXPECT_NEAR(node->position().x, 0, 1e-3);
}

TEST_F(ActionCompositeTest, RepeatedRelativeMoveEndsThreeTimesAsFar) {
  // Three runs of a 1 s relative move give 3 s, and each run adds 100 from where the last one
  // ended.
  auto repeat = CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(100, 0)).get(), 3);
  EXPECT_FLOAT_EQ(repeat->duration(), 3);
  run(repeat.get());
  frames(32, 0.1f);  // 31 would do in exact arithmetic; float sums fall just short
  // The tolerance allows for the float drift of summing 0.1 s steps.
  EXPECT_NEAR(node->position().x, 300, 1e-2);
  EXPECT_FALSE(running());
}

TEST_F(ActionCompositeTest, RepeatRunsItsCountWhereverTheFloatBoundariesLand) {
  // A relative move of 10 per repetition: one repetition too many ends 10 too far.
  struct Case {
    ccTime inner;
    unsigned times;
    ccTime dt;
  };
  // Inner durations and step sizes whose float sums land near the repetition boundaries, including
  // one repetition, a step larger than one repetition, and one repetition per step.
  const Case cases[] = {
      {0.1f, 3, 0.1f}, {1, 12, 0.1f},         {0.1f, 3, 1 / 60.0f},       {1, 12, 1 / 60.0f},
      {0.1f, 7, 0.1f}, {0.3f, 10, 1 / 30.0f}, {1 / 60.0f, 60, 1 / 60.0f}, {0.7f, 3, 0.25f},
      {1, 1, 0.1f},    {0.05f, 20, 0.5f},
  };
  for (const Case& c : cases) {
    // Labels every failure with its case, since one loop covers all of them.
    SCOPED_TRACE(::testing::Message() << c.inner << " s x " << c.times << " at " << c.dt << " s steps");
    // Clears the previous case's action and position so each case starts from the origin.
    manager->removeAllActions();
    node->setPosition(ccp(0, 0));
    run(CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(c.inner, ccp(10, 0)).get(), c.times).get());
    // Step budget: the nominal number of steps plus 4, to cover the uncounted first step and
    // rounding. For example, 0.7 s x 3 at 0.25 s gives int(8.4) + 4 = 12.
    const int limit = static_cast<int>(c.inner * static_cast<float>(c.times) / c.dt) + 4;
    float furthest = 0;
    // Stops as soon as the repeat finishes. The budget only bounds a repeat that never ends.
    for (int i = 0; i < limit && running(); ++i) {
      frames(1, c.dt);
      // The highest x seen along the way, so an extra repetition is caught even if it would end
      // elsewhere.
      furthest = std::max(furthest, node->position().x);
    }
    // With 10 per repetition, the exact end is 10 * times. The checks allow 0.1 % of it.
    const float end = 10.0f * static_cast<float>(c.times);
    EXPECT_FALSE(running());
    EXPECT_NEAR(node->position().x, end, 1e-3f * end);
    EXPECT_LE(furthest, end + 1e-3f * end);
  }
}

TEST_F(ActionCompositeTest, FinishedRepeatTakesLaterUpdatesHarmlessly) {
  // Reversed time hands the repeat its end first; overshooting eases reach 1
  // (or beyond) before their own end and then swing back.
  using Wrap = Ptr<CCAction> (*)(CCActionInterval*);
  // Reversed time and overshooting eases can hand the repeat its end before its last step, or
  // progress above 1 and then back below.
  const std::pair<const char*, Wrap> wrappers[] = {
      {"reversed time", [](CCActionInterval* a) -> Ptr<CCAction> { return CCReverseTime::actionWithAction(a); }},
      {"back out", [](CCActionInterval* a) -> Ptr<CCAction> { return CCEaseBackOut::actionWithAction(a); }},
      {"back in", [](CCActionInterval* a) -> Ptr<CCAction> { return CCEaseBackIn::actionWithAction(a); }},
      {"elastic out", [](CCActionInterval* a) -> Ptr<CCAction> { return CCEaseElasticOut::actionWithAction(a); }},
      {"bounce out", [](CCActionInterval* a) -> Ptr<CCAction> { return CCEaseBounceOut::actionWithAction(a); }},
  };
  for (const auto& [name, wrap] : wrappers) {
    SCOPED_TRACE(name);
    manager->removeAllActions();
    node->setPosition(ccp(0, 0));
    // Three runs of a 0.1 s move of 10 make 0.3 s and an end at x = 30.
    auto repeat = CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(0.1f, ccp(10, 0)).get(), 3);
    // The wrapper holds the repeat, and the same repeat object is driven directly further down.
    run(wrap(repeat.get()).get());
    float furthest = 0;
    // 30 steps of 1/60 s give 0.5 s, well past 0.3 s, so a repeat that never finished would show
    // up as still running.
    for (int i = 0; i < 30 && running(); ++i) {
      ASSERT_NO_THROW(frames(1, 1 / 60.0f));
      furthest = std::max(furthest, node->position().x);
    }
    EXPECT_FALSE(running());
    EXPECT_NEAR(node->position().x, 30, 1e-3);
    EXPECT_LE(furthest, 30 + 1e-3);
    // Driven directly after its end, it changes nothing.
    repeat->startWithTarget(node.get());
    repeat->update(1);
    const CGPoint end = node->position();
    // Progress values at, past and before the end, in no order. None may throw, move the node, or
    // clear the done state.
    for (float t : {0.5f, 1.0f, 1.2f, 0.0f, -0.1f}) ASSERT_NO_THROW(repeat->update(t)) << t;
    EXPECT_EQ(node->position(), end);
    EXPECT_TRUE(repeat->isDone());
  }
}

TEST_F(ActionCompositeTest, StepCrossingARepetitionBoundaryGivesTheNewRepetitionItsOwnProgress) {
  // 0.4 s steps over a 3 x 1 s repeat: the position always matches the time.
  run(CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(100, 0)).get(), 3).get());
  // The uncounted first step.
  frames(1, 0.4f);
  for (int step = 1; step <= 7; ++step) {
    frames(1, 0.4f);
    // Step k is at 0.4 * k s, hence 40 * k. Steps 3 and 5 (1.2 s and 2.0 s) cross into a new
    // repetition, and the position must still follow the clock.
    EXPECT_NEAR(node->position().x, 40.0f * step, 1e-2) << "step " << step;
  }
  // A step over two boundaries at once.
  node->setPosition(ccp(0, 0));
  manager->removeAllActions();
  run(CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(100, 0)).get(), 3).get());
  // The uncounted first step of the new repeat.
  frames(1, 0.1f);
  // 2.5 s in one step crosses the boundaries at 1 s and 2 s, so the node must land at 250, not
  // partway through an earlier repetition.
  frames(1, 2.5f);
  EXPECT_NEAR(node->position().x, 250, 1e-2);
  // 3.0 s ends the third repetition at 300, and the repeat is dropped.
  frames(1, 0.5f);
  EXPECT_NEAR(node->position().x, 300, 1e-2);
  EXPECT_FALSE(running());
}

TEST_F(ActionCompositeTest, RepeatOfAnInstantRunsItExactlyTheGivenNumberOfTimes) {
  for (unsigned times : {0u, 1u, 3u}) {
    int calls = 0;
    auto repeat = CCRepeat::actionWithAction(CCCallBlock::actionWithBlock([&] { ++calls; }).get(), times);
    // Copies and reversals keep the count.
    for (Ptr<CCFiniteTimeAction> r :
         {Ptr<CCFiniteTimeAction>(repeat), platform::ptr_cast<CCFiniteTimeAction>(repeat->copy()), repeat->reverse()}) {
      calls = 0;
      run(r.get());
      // Three steps: the calls all happen early, and the later steps check that no more arrive.
      frames(3, 0.1f);
      EXPECT_EQ(calls, static_cast<int>(times)) << times;
      EXPECT_FALSE(running());
    }
  }
  // Zero times is done after its first step.
  int calls = 0;
  // With a count of 0, the callback must never run, and the repeat must still finish.
  run(CCRepeat::actionWithAction(CCCallBlock::actionWithBlock([&] { ++calls; }).get(), 0).get());
  frames(1, 0.1f);
  EXPECT_FALSE(running());
  EXPECT_EQ(calls, 0);
}

TEST_F(ActionCompositeTest, SequenceEndingInARepeatedCallbackCallsItOnce) {
  int calls = 0;
  // The repeated instant takes no time, so the sequence lasts only the delay's 0.2 s.
  run(CCSequence::actions({CCDelayTime::actionWithDuration(0.2f),
                           CCRepeat::actionWithAction(CCCallBlock::actionWithBlock([&] { ++calls; }).get(), 2)})
          .get());
  // Five steps reach 0.4 s, past the end. Both repetitions run, and finishing adds no third call.
  frames(5, 0.1f);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(running());
}

TEST_F(ActionCompositeTest, SpawnOfInstantsRunsEachOnceWhereverItStands) {
  int a = 0, b = 0;
  // Builds a new spawn for each use, so no case shares instants with another.
  auto spawn = [&] {
    return CCSpawn::actions({CCCallBlock::actionWithBlock([&] { ++a; }), CCCallBlock::actionWithBlock([&] { ++b; })});
  };
  struct Case {
    const char* name;
    Ptr<CCFiniteTimeAction> action;
    int calls;
  };
  // Each case gives the expected call count for both blocks: 3 for the repeat, 1 elsewhere.
  const Case cases[] = {
      {"alone", spawn(), 1},
      {"after a delay", CCSequence::actions({CCDelayTime::actionWithDuration(0.2f), spawn()}), 1},
      {"first in a sequence", CCSequence::actions({spawn(), CCDelayTime::actionWithDuration(0.2f)}), 1},
      {"repeated", CCRepeat::actionWithAction(spawn().get(), 3), 3},
      {"a copy", platform::ptr_cast<CCFiniteTimeAction>(spawn()->copy()), 1},
  };
  for (const Case& c : cases) {
    a = b = 0;
    run(c.action.get());
    // Five steps of 0.1 s cover 0.4 s, longer than any case here.
    frames(5, 0.1f);
    EXPECT_EQ(a, c.calls) << c.name;
    EXPECT_EQ(b, c.calls) << c.name;
    EXPECT_FALSE(running()) << c.name;
  }

  // A spawn of an instant and a zero-length move still moves to the end.
  node->setPosition(ccp(0, 0));
  // Both children take no time, so the spawn lasts 0 s. The move must still put the node at its
  // end, 7.
  run(CCSpawn::actions({CCCallBlock::actionWithBlock([&] { ++a; }), CCMoveTo::actionWithDuration(0, ccp(7, 0))}).get());
  // Reset after adding the spawn, so only calls made while stepping are counted.
  a = 0;
  frames(3, 0.1f);
  EXPECT_EQ(a, 1);
  EXPECT_FLOAT_EQ(node->position().x, 7);
}

TEST_F(ActionCompositeTest, AnInstantWrappedInATargetOrReversedTimeRunsOnceWhereAPlainOneDoes) {
  int wrapped = 0, plain = 0;
  // The block keeps a reference to the counter, which lives until the test ends.
  auto call = [](int& count) { return CCCallBlock::actionWithBlock([&count] { ++count; }); };
  // Targets the other node. The instant's call counts the same whichever node it is aimed at.
  auto targeted = [&] { return CCTargetedAction::actionWithTarget(other.get(), call(wrapped).get()); };
  auto reversed = [&] { return CCReverseTime::actionWithAction(call(wrapped).get()); };
  struct Case {
    const char* name;
    Ptr<CCFiniteTimeAction> action;
    int wrappedCalls;
    int plainCalls;
  };
  // wrappedCalls counts the instant inside a targeted or reversed-time wrapper; plainCalls counts
  // an unwrapped one, which is 0 where the case has none.
  const Case cases[] = {
      {"spawn(targeted(call), call)", CCSpawn::actions({targeted(), call(plain)}), 1, 1},
      {"spawn(reverseTime(call), call)", CCSpawn::actions({reversed(), call(plain)}), 1, 1},
      {"spawn(targeted(reverseTime(call)), call)",
       CCSpawn::actions({CCTargetedAction::actionWithTarget(other.get(), reversed().get()), call(plain)}), 1, 1},
      {"sequence(call, targeted(call))", CCSequence::actions({call(plain), targeted()}), 1, 1},
      {"sequence(call, reverseTime(call))", CCSequence::actions({call(plain), reversed()}), 1, 1},
      {"sequence(targeted(call), delay)", CCSequence::actions({targeted(), CCDelayTime::actionWithDuration(0.2f)}), 1,
       0},
      {"targeted(call) alone", targeted(), 1, 0},
      {"repeat(targeted(call), 3)", CCRepeat::actionWithAction(targeted().get(), 3), 3, 0},
  };
  for (const Case& c : cases) {
    wrapped = plain = 0;
    run(c.action.get());
    // Five steps of 0.1 s cover every case here; the longest lasts 0.2 s.
    frames(5, 0.1f);
    EXPECT_EQ(wrapped, c.wrappedCalls) << c.name;
    EXPECT_EQ(plain, c.plainCalls) << c.name;
    EXPECT_FALSE(running()) << c.name;
  }
}

TEST_F(ActionCompositeTest, AnInfiniteActionNeverFinishesAndWhatFollowsItNeverRuns) {
  const float inf = std::numeric_limits<float>::infinity();
  int calls = 0;
  auto call = [&] { return CCCallBlock::actionWithBlock([&] { ++calls; }); };
  // Eight wrappings of a delay-then-call and eight of a move-then-call, sixteen cases in all.
  std::vector<Wrapped> cases = aloneAndWrapped("sequence(delay(inf), call)", [&] {
    return CCSequence::actions({CCDelayTime::actionWithDuration(inf), call()});
  });
  const std::vector<Wrapped> moves = aloneAndWrapped("sequence(moveBy(inf), call)", [&] {
    return CCSequence::actions({CCMoveBy::actionWithDuration(inf, ccp(10, 0)), call()});
  });
  cases.insert(cases.end(), moves.begin(), moves.end());
  for (const Wrapped& c : cases) {
    calls = 0;
    node->setPosition(ccp(0, 0));
    run(c.action.get());
    // Three small steps, then two of 1e30 s. Even 2e30 s is finite, so an infinite first action
    // never ends, and a move over infinite time makes no progress.
    frames(3, 0.1f);
    frames(2, 1e30f);
    EXPECT_EQ(calls, 0) << c.name;
    // The move's progress, elapsed over infinity, stays 0, so the node stays at the origin.
    EXPECT_EQ(node->position(), ccp(0, 0)) << c.name;
    EXPECT_TRUE(running()) << c.name;
    // Cleared before the next case, since every case runs on the same node.
    manager->removeAllActions();
  }
}

// A duration of minus infinity is a negative one: the action ends in its first
// step at its end state, and what follows it in a sequence runs then.
TEST_F(ActionCompositeTest, ANegativeInfiniteDurationCountsAsANegativeOne) {
  const float inf = std::numeric_limits<float>::infinity();
  int calls = 0;
  auto call = [&] { return CCCallBlock::actionWithBlock([&] { ++calls; }); };
  struct Outcome {
    int calls;
    float x;
    bool running;
  };
  // Runs one action on the reset node with the same steps as the infinite case, and records the
  // calls, the node's x and whether it still runs.
  auto outcome = [&](CCAction* action) {
    calls = 0;
    node->setPosition(ccp(0, 0));
    run(action);
    frames(3, 0.1f);
    frames(2, 1e30f);
    const Outcome result{calls, node->position().x, running()};
    manager->removeAllActions();
    return result;
  };
  struct Kind {
    const char* name;
    float x;  // where it leaves the node, alone
    std::function<Ptr<CCFiniteTimeAction>(float)> make;
  };
  const Kind kinds[] = {
      {"sequence(delay(d), call)", 0,
       [&](float d) {
         return CCSequence::actions({CCDelayTime::actionWithDuration(d), call()});
       }},
      {"sequence(moveBy(d, (100, 0)), call)", 100,
       [&](float d) {
         return CCSequence::actions({CCMoveBy::actionWithDuration(d, ccp(100, 0)), call()});
       }},
  };
  // A delay and a move, each run alone and in every wrapping, with a duration of -inf and of -1.
  for (const auto& [name, x, make] : kinds) {
    // Both lists come from aloneAndWrapped in the same order, so index i is the same wrapping of
    // both.
    const std::vector<Wrapped> infinite = aloneAndWrapped(name, [&] { return make(-inf); });
    const std::vector<Wrapped> finite = aloneAndWrapped(name, [&] { return make(-1); });
    for (size_t i = 0; i < infinite.size(); ++i) {
      // The -1 duration is the reference each -inf case must match.
      const Outcome expected = outcome(finite[i].action.get());
      const Outcome got = outcome(infinite[i].action.get());
      // The finite case must really reach its callback, or matching it would prove nothing. Under
      // the two-fold repeat it is called twice.
      EXPECT_GE(expected.calls, 1) << finite[i].name;
      EXPECT_EQ(got.calls, expected.calls) << infinite[i].name;
      EXPECT_EQ(got.x, expected.x) << infinite[i].name;
      EXPECT_EQ(got.running, expected.running) << infinite[i].name;
    }
    // Alone: one call, and the move reaches its end.
    const Outcome alone = outcome(make(-inf).get());
    EXPECT_EQ(alone.calls, 1) << name;
    EXPECT_EQ(alone.x, x) << name;
    EXPECT_FALSE(alone.running) << name;
  }
}

TEST_F(ActionCompositeTest, AFiniteActionBeforeOrBesideAnInfiniteOneRunsItsOwnDurationOnce) {
  const float inf = std::numeric_limits<float>::infinity();
  int done = 0;
  int after = 0;
  // A one-second move of 100 that counts its completion.
  auto finite = [&] {
    return CCSequence::actions(
        {CCMoveBy::actionWithDuration(1, ccp(100, 0)), CCCallBlock::actionWithBlock([&] { ++done; })});
  };
  auto delay = [&] { return CCDelayTime::actionWithDuration(inf); };
  auto then = [&] { return CCCallBlock::actionWithBlock([&] { ++after; }); };
  // Cast to an interval for the wrappers that need one: an ease, a repeat and a targeted action.
  auto infiniteThen = [&] { return platform::ptr_cast<CCActionInterval>(CCSequence::actions({delay(), then()})); };
  struct Case {
    const char* name;
    Ptr<CCFiniteTimeAction> action;
  };
  // In each case the finite move runs for its own second, then an infinite action holds the rest:
  // after it in a sequence, or beside it in a spawn.
  const Case cases[] = {
      {"sequence(move, delay(inf))", CCSequence::actions({finite(), delay()})},
      {"sequence(move, delay(inf), call)", CCSequence::actions({finite(), delay(), then()})},
      {"sequence(move, moveBy(inf), call)",
       CCSequence::actions({finite(), CCMoveBy::actionWithDuration(inf, ccp(0, 10)), then()})},
      {"sequence(spawn(move, delay(inf)), call)", CCSequence::actions({CCSpawn::actions({finite(), delay()}), then()})},
      {"sequence(spawn(delay(inf), move), call)", CCSequence::actions({CCSpawn::actions({delay(), finite()}), then()})},
      // The infinite one driven by progress: its own first action never ends.
      {"sequence(move, easeIn(sequence(delay(inf), call)))",
       CCSequence::actions({finite(), CCEaseIn::actionWithAction(infiniteThen().get(), 2)})},
      {"sequence(move, repeat(sequence(delay(inf), call), 2))",
       CCSequence::actions({finite(), CCRepeat::actionWithAction(infiniteThen().get(), 2)})},
      {"sequence(move, targeted(sequence(delay(inf), call)))",
       CCSequence::actions({finite(), CCTargetedAction::actionWithTarget(node.get(), infiniteThen().get())})},
      {"spawn(move, easeIn(sequence(delay(inf), call)))",
       CCSpawn::actions({finite(), CCEaseIn::actionWithAction(infiniteThen().get(), 2)})},
  };
  for (const Case& c : cases) {
    done = after = 0;
    node->setPosition(ccp(0, 0));
    run(c.action.get());
    frames(1, 0.5f);  // the first step counts no time
    EXPECT_EQ(node->position(), ccp(0, 0)) << c.name;
    // 0.5 s into the 1 s move: x = 50, and the completion callback has not run yet.
    frames(1, 0.5f);
    EXPECT_EQ(node->position(), ccp(50, 0)) << c.name;
    EXPECT_EQ(done, 0) << c.name;
    // 1 s: the move is complete and its callback has run once.
    frames(1, 0.5f);
    EXPECT_EQ(node->position(), ccp(100, 0)) << c.name;
    EXPECT_EQ(done, 1) << c.name;
    // More time, including two steps of 1e30 s, must neither repeat the move nor reach whatever
    // follows the infinite action.
    frames(3, 0.5f);
    frames(2, 1e30f);
    EXPECT_EQ(node->position(), ccp(100, 0)) << c.name;
    EXPECT_EQ(done, 1) << c.name;
    EXPECT_EQ(after, 0) << c.name;
    EXPECT_TRUE(running()) << c.name;
    manager->removeAllActions();
  }
}

TEST_F(ActionCompositeTest, EndlessRepeatCarriesTheOvershootIntoTheNextRepetition) {
  auto probe = CompositeProbe::make(1, "P", nullptr);
  run(CCRepeatForever::actionWithAction(probe.get()).get());
  // The uncounted first step leaves the probe at 0 elapsed.
  frames(1, 0.7f);
  EXPECT_FLOAT_EQ(probe->elapsed(), 0);
  frames(1, 0.7f);
  EXPECT_FLOAT_EQ(probe->elapsed(), 0.7f);
  // 0.7 s + 0.7 s = 1.4 s exceeds 1 s.
  frames(1, 0.7f);  // 1.4 s: restarted with 0.4 s already elapsed
  EXPECT_NEAR(probe->elapsed(), 0.4f, 1e-6);
  // 0.4 s into a 1 s probe is progress 0.4.
  EXPECT_NEAR(probe->progress.back(), 0.4f, 1e-6);

  // A relative move forever stays in step with the clock.
  manager->removeAllActions();
  node->setPosition(ccp(0, 0));
  run(CCRepeatForever::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(100, 0)).get()).get());
  frames(1, 0.7f);
  // 0.7 s + 4 * 0.7 s counts 2.8 s, because the first step is uncounted. Each repetition starts
  // where the last ended, so x = 280.
  frames(4, 0.7f);  // 2.8 s
  EXPECT_NEAR(node->position().x, 280, 1e-2);
  EXPECT_TRUE(running());
  // Reversing an endless repeat gives another endless repeat, wrapping the reversed move, which is
  // still a CCMoveBy.
  auto back = platform::ptr_cast<CCRepeatForever>(
      CCRepeatForever::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(100, 0)).get())->reverse());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->innerAction()->isKindOfClass(CCMoveBy::staticClass()));
}

TEST_F(ActionCompositeTest, SpeedScalesTheTimeStepsAndZeroFreezes) {
  auto speed = CCSpeed::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(100, 0)).get(), 2);
  run(speed.get());
  frames(1, 0.1f);
  // The uncounted first step, then four steps of 0.1 s at speed 2, give the move 0.8 s of its 1 s,
  // so x = 80.
  frames(4, 0.1f);
  EXPECT_NEAR(node->position().x, 80, 1e-3);
  // Speed 0 scales every step to no time, so the node holds still across the three steps.
  speed->setSpeed(0);
  frames(3, 0.1f);
  EXPECT_NEAR(node->position().x, 80, 1e-3);
  // One 0.1 s step at speed 2 adds the last 0.2 s, which ends the move at 100.
  speed->setSpeed(2);
  frames(1, 0.1f);
  EXPECT_FALSE(running());
  EXPECT_NEAR(node->position().x, 100, 1e-3);
  // A copy keeps the speed.
  EXPECT_FLOAT_EQ(platform::ptr_cast<CCSpeed>(speed->copy())->speed(), 2);
}

TEST_F(ActionCompositeTest, ReversedTimeStartsAtTheEndAndItsReverseIsTheInnerAction) {
  auto reversed = CCReverseTime::actionWithAction(CCMoveBy::actionWithDuration(1, ccp(100, 0)).get());
  run(reversed.get());
  // The first step counts no time: progress 0, which reversed time maps to the inner move's
  // progress 1.
  frames(1, 0.1f);
  EXPECT_FLOAT_EQ(node->position().x, 100);  // t = 0 maps to the inner action's end
  // Ten more steps make 1 s, which brings the inner move back to progress 0 and the node to the
  // origin.
  frames(10, 0.1f);
  EXPECT_NEAR(node->position().x, 0, 1e-3);
  // Reversing reversed time gives back the inner action's class, not a new reversed-time wrapper.
  EXPECT_TRUE(reversed->reverse()->isKindOfClass(CCMoveBy::staticClass()));
  EXPECT_THROW(CCReverseTime::actionWithAction(nullptr), platform::AssertionFailure);
}

TEST_F(ActionCompositeTest, TargetedActionInsideASequenceMovesItsOwnTarget) {
  auto targeted = CCTargetedAction::actionWithTarget(other.get(), CCMoveBy::actionWithDuration(0.5f, ccp(0, 40)).get());
  // 0.5 s moving the main node right, then 0.5 s moving the other node up, 1 s in all.
  run(CCSequence::actions({CCMoveBy::actionWithDuration(0.5f, ccp(10, 0)), targeted}).get());
  // Eleven steps reach 1.0 s after the uncounted first one, so both halves are done.
  frames(11, 0.1f);
  EXPECT_NEAR(node->position().x, 10, 1e-3);
  // The targeted half moves only the other node; the main node's y stays 0.
  EXPECT_EQ(node->position().y, 0);
  EXPECT_NEAR(other->position().y, 40, 1e-3);
  // The targeted action keeps its own target, not the node the sequence runs on.
  EXPECT_EQ(targeted->originalTarget(), other.get());
  EXPECT_FALSE(running());
  // A targeted action cannot be reversed; asking for its reverse fails the assertion.
  EXPECT_THROW(targeted->reverse(), platform::AssertionFailure);
}

TEST_F(ActionCompositeTest, CopiesAreDeepAndCarryNoTag) {
  auto move = CCMoveBy::actionWithDuration(1, ccp(100, 0));
  // The sequence holds the move and a 1 s delay: 2 s in all.
  auto seq = CCSequence::actionOne(move.get(), CCDelayTime::actionWithDuration(1).get());
  seq->setTag(7);
  auto copy = platform::ptr_cast<CCSequence>(seq->copy());
  ASSERT_TRUE(copy);
  // The tag of 7 is not copied; the copy has kCCNoTag.
  EXPECT_EQ(copy->tag(), kCCNoTag);
  EXPECT_FLOAT_EQ(copy->duration(), 2);
  // The copy runs on its own: the original's move is untouched.
  run(copy.get());
  // 1.1 s into the copy: its own move has finished at x = 100, and the delay is still running.
  frames(12, 0.1f);
  EXPECT_NEAR(node->position().x, 100, 1e-3);
  // The original move was never started, so it has no target. The copy drove its own move.
  EXPECT_EQ(move->target(), nullptr);
}

}  // namespace
