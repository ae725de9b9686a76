/*
 * Implements actions that change a target over a span of time. The base interval class turns each
 * time step into a progress from 0 to 1, and each subclass maps that progress onto a node
 * property, a colour or a sprite frame. Composites such as sequence, spawn, repeat, reversed time
 * and targeted action build trees of actions. They hand a rescaled progress to their children, or
 * hand on the raw time steps when their duration is infinite. The expected order is a factory
 * (which runs init), then startWithTarget, then step on each frame until isDone, then stop. Copies
 * and reverses rebuild an action of the same class from its init parameters, not from its running
 * state.
 */
#include "CCActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "CCActionCopy.h"
#include "CCActionInstant.h"
#include "CCAnimation.h"
#include "CCNode.h"
#include "CCProtocols.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/NotificationCenter.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCActionInterval, CCFiniteTimeAction)

Ptr<CCActionInterval> CCActionInterval::actionWithDuration(ccTime duration) {
  // Returns null when initialisation fails. The factories below follow the same create, init,
  // null-on-failure pattern.
  auto action = platform::makeObject<CCActionInterval>();
  if (!action->initWithDuration(duration)) return nullptr;
  return action;
}

// Refuses plain init. An interval action must go through initWithDuration, which sets duration_,
// elapsed_ and firstTick_.
bool CCActionInterval::init() {
  CCAssert(false, "IntervalActionInit: Init not supported. Use InitWithDuration");
  return false;
}

bool CCActionInterval::initWithDuration(ccTime duration) {
  if (!CCFiniteTimeAction::init()) return false;
  // A zero duration would divide by zero in step; a NaN one (from a damaged
  // file or a bad computation) would never end, so it counts as zero too.
  // An infinite duration, like a NaN one, is taken rather than refused, and
  // it means what it says: the progress stays 0, the action never finishes,
  // and in a sequence the action after it never runs (see CCSequence). An
  // action before it in a sequence, or beside it in a spawn (which pads it
  // into a sequence with an infinite delay), would get no time of its own
  // from a share of an infinite whole, so an infinite sequence or spawn
  // passes its time steps on instead (see CCSequence::step): that action runs
  // its own duration and finishes once. Only when such a sequence or spawn is
  // driven by progress alone (inside an ease, a repeat, a reversed time or a
  // targeted action) does the action before the infinite one still end at once.
  // Minus infinity is a negative duration like any other: the action ends in
  // its first step, at its end state inside a sequence.
  duration_ = duration == 0 || std::isnan(duration) ? FLT_EPSILON : duration;
  // firstTick_ makes the first step after init or a start report progress 0, whatever its dt (see
  // advance).
  elapsed_ = 0;
  firstTick_ = true;
  return true;
}

Ptr<CCAction> CCActionInterval::copy() const {
  // Creates an object of this object's own dynamic class through its class info, so a subclass
  // without its own copy still copies as its type. This method then carries over only the
  // duration.
  Ptr<CCActionInterval> copy = platform::ptr_cast<CCActionInterval>(classInfo()->createInstance());
  CCAssert(copy != nullptr, "CCActionInterval: " + classInfo()->name() + " cannot be copied through its class");
  copy->initWithDuration(duration_);
  return copy;
}

// Written so that a NaN on either side counts as done rather than never.
bool CCActionInterval::isDone() const { return !(elapsed_ < duration_); }

// Most subclasses override only update, which receives the clamped progress. Composites with an
// infinite duration override step itself.
void CCActionInterval::step(ccTime dt) { update(advance(dt)); }

// Example: with a duration of 2 and steps of 0.5, 0.5, 1.0 and 1.0, the progress goes 0 (the first
// tick ignores its dt), then 0.25, then 0.75, then 2.5 / 2 clamped to 1. isDone turns true once
// elapsed_ reaches 2.
ccTime CCActionInterval::advance(ccTime dt) {
  // The first step after a start applies the initial state before any time counts, so elapsed_
  // only starts growing from the second step.
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  } else {
    elapsed_ += dt;
  }
  // Divides by at least FLT_EPSILON, so a negative duration (which isDone already reports as done)
  // cannot give a negative or infinite quotient from a zero elapsed time.
  const ccTime d = duration_ > FLT_EPSILON ? duration_ : FLT_EPSILON;
  ccTime t = elapsed_ / d;
  if (!(t <= 1)) t = 1;  // NaN (a NaN time step) too: the action ends
  // A negative dt can drive elapsed_ below zero; the progress then holds at 0.
  if (t < 0) t = 0;
  return t;
}

// Resets the clock so the same action can run again from its first tick on a new start.
void CCActionInterval::startWithTarget(platform::Object* target) {
  CCFiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

// Subclasses that can be reversed override this method; the base class asserts.
Ptr<CCFiniteTimeAction> CCActionInterval::reverse() const {
  CCAssert(false, "CCIntervalAction: reverse not implemented.");
  return nullptr;
}

// Both amplitude accessors throw for any caller; only an overriding subclass supports them.
void CCActionInterval::setAmplitudeRate(float) {
  throw platform::AssertionFailure("IntervalAction (Amplitude): Abstract class needs implementation");
}

float CCActionInterval::getAmplitudeRate() const {
  throw platform::AssertionFailure("IntervalAction (Amplitude): Abstract class needs implementation");
}

// ---------------------------------------------------------------------------
// Helpers

namespace {

// The stored form of a duration used as a divisor.
float durationDivisor(ccTime duration) { return duration > FLT_EPSILON ? duration : FLT_EPSILON; }

// Whether a composite of this duration hands the time step itself to its
// inner actions: an infinite whole has no progress to share out. A NaN step
// goes by progress, which ends the composite as it ends any interval action,
// and so does a duration of minus infinity, which is a negative one: the
// composite ends in its first step with each inner action at its end.
bool passesStepsOn(ccTime duration, ccTime dt) { return duration > 0 && std::isinf(duration) && !std::isnan(dt); }

// Asserts rather than checks. Callers use the returned node directly, so the target must be a
// CCNode whenever a node action starts or updates.
CCNode* nodeTarget(const CCAction& action) {
  CCNode* node = action.targetAs<CCNode>();
  CCAssert(node != nullptr, action.classInfo()->name() + " needs a CCNode target");
  return node;
}

// dynamic_cast finds the colour-and-opacity interface on any target type; a target without it
// fails the assertion.
CCRGBAProtocol* rgbaTarget(const CCAction& action) {
  auto* rgba = dynamic_cast<CCRGBAProtocol*>(action.target());
  CCAssert(rgba != nullptr, action.classInfo()->name() + " needs a target with a colour and an opacity");
  return rgba;
}

// Float to byte by truncation, clamped first so that out-of-range values
// (a tint amount past a channel's end, an eased progress beyond 0 .. 1)
// saturate instead of wrapping.
uint8_t toByte(float value) {
  // !(value > 0) also sends NaN to 0. Examples: 255 * 1.2 = 306 gives 255, -12.5 gives 0, and
  // 127.9 truncates to 127.
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<uint8_t>(value);
}

// Folds an angle difference once into -180 .. 180 (exactly +-180 stays).
float shortestTurn(float diff) {
  // Examples: 270 becomes -90 and -300 becomes 60. Only one fold is made, so 600 becomes 240.
  if (diff > 180) diff -= 360;
  if (diff < -180) diff += 360;
  return diff;
}

// An instant, or a wrapper that only retargets or reverses one: it does its
// whole work in one update and is done once it has run, so that a sequence,
// a spawn or a repeat never runs it again at a later update.
bool actsAsInstant(const CCFiniteTimeAction* action) {
  // CCActionInstant itself counts as an instant action.
  if (dynamic_cast<const CCActionInstant*>(action)) return true;
  // A wrapper answers from the flag it set at its own init with actsAsInstant, so wrappers nested
  // in wrappers resolve all the way down.
  if (const auto* targeted = dynamic_cast<const CCTargetedAction*>(action)) return targeted->wrapsInstant();
  if (const auto* reversed = dynamic_cast<const CCReverseTime*>(action)) return reversed->wrapsInstant();
  return false;
}

// Left fold into a chain of pairs: A, B, C, D gives Pair(Pair(Pair(A, B), C), D). A single action
// is returned as it is, without a wrapper. An empty range or a null first entry gives null, and
// the fold stops at the first null entry, so entries after a null are ignored.
template <class Pair>
Ptr<CCFiniteTimeAction> foldPairs(const Ptr<CCFiniteTimeAction>* begin, const Ptr<CCFiniteTimeAction>* end) {
  if (begin == end || !*begin) return nullptr;
  Ptr<CCFiniteTimeAction> result = *begin;
  for (const Ptr<CCFiniteTimeAction>* it = begin + 1; it != end && *it; ++it) {
    result = Pair::actionOne(result.get(), it->get());
  }
  return result;
}

template <class T>
Ptr<T> makeInterval(ccTime duration) {
  // Shared factory for the subclasses whose only parameter is the duration.
  auto action = platform::makeObject<T>();
  if (!action->initWithDuration(duration)) return nullptr;
  return action;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCSequence

OBJECT_DEFINE_CLASS(CCSequence, CCActionInterval)

Ptr<CCFiniteTimeAction> CCSequence::actions(std::initializer_list<Ptr<CCFiniteTimeAction>> list) {
  // A null entry in the list ends it, as described for foldPairs.
  return foldPairs<CCSequence>(list.begin(), list.end());
}

Ptr<CCFiniteTimeAction> CCSequence::actionWithArray(const std::vector<Ptr<CCFiniteTimeAction>>& array) {
  // An empty array is refused by the assertion.
  CCAssert(!array.empty(), "Sequence: the array of actions must not be empty");
  return foldPairs<CCSequence>(array.data(), array.data() + array.size());
}

Ptr<CCSequence> CCSequence::actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
  auto action = platform::makeObject<CCSequence>();
  if (!action->initOne(one, two)) return nullptr;
  return action;
}

// The re-init asserts reject passing an action this sequence already holds in either slot.
bool CCSequence::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
  CCAssert(one != nullptr && two != nullptr, "Sequence: arguments must be non-nil");
  CCAssert(one != actions_[0].get() && one != actions_[1].get(),
           "Sequence: re-init using the same parameters is not supported");
  CCAssert(two != actions_[1].get() && two != actions_[0].get(),
           "Sequence: re-init using the same parameters is not supported");
  // The duration is the sum of both children, for example 1.5 + 0.5 = 2. It is set before the
  // children are stored, so a failed init leaves the children slots as they were.
  if (!CCActionInterval::initWithDuration(one->duration() + two->duration())) return false;
  actions_[0] = one;
  actions_[1] = two;
  return true;
}

Ptr<CCAction> CCSequence::copy() const {
  // Both children are copied through ccCopyAction before initOne, which also recomputes the summed
  // duration.
  Ptr<CCSequence> copy = ccActionOfSameClass(*this);
  copy->initOne(ccCopyAction(actions_[0].get()).get(), ccCopyAction(actions_[1].get()).get());
  return copy;
}

// split_ is the progress at which the first child hands over, equal to its share of the whole.
// Example: a first child of 1.5 in a sequence of 2 gives split_ 0.75. Neither child is started
// here: last_ -1 means no child has started yet, and update or step starts each child when it is
// reached.
void CCSequence::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  // An infinite first action takes the whole of the (infinite) sequence, so
  // the second never starts; inf / inf would make the split NaN and jump
  // straight to the second.
  const ccTime first = actions_[0]->duration();
  split_ = std::isinf(first) && first > 0 ? 1 : first / durationDivisor(duration_);
  last_ = -1;
}

void CCSequence::step(ccTime dt) {
  if (!passesStepsOn(duration_, dt)) {
    CCActionInterval::step(dt);
    return;
  }
  // elapsed / inf stays 0: each action runs by its own time instead, and the
  // second starts in the step where the first finishes. The second is
  // infinite whenever the first is not, so it never finishes.
  advance(dt);
  // The children start lazily, because startWithTarget of the sequence does not start them.
  if (last_ == -1) {
    actions_[0]->startWithTarget(target_);
    last_ = 0;
  }
  if (last_ == 0) {
    actions_[0]->step(dt);
    if (!actions_[0]->isDone()) return;
    // The first child is stopped before the second starts. If the second is an interval action,
    // its first step is its first tick, so it shows progress 0 in the same step the first one
    // finishes.
    actions_[0]->stop();
    actions_[1]->startWithTarget(target_);
    last_ = 1;
  }
  if (!actions_[1]->isDone()) actions_[1]->step(dt);
}

// Only the child that is running is stopped; with last_ -1 no child has started.
void CCSequence::stop() {
  if (last_ != -1) actions_[last_]->stop();
  CCActionInterval::stop();
}

// Example with split_ 0.75: t 0.6 picks the first child with local progress 0.8, and t 0.9 picks
// the second with (0.9 - 0.75) / 0.25 = 0.6. With split_ 0 (a first child of no length), every t
// from 0 up picks the second child, and the first is run straight to its end below.
void CCSequence::update(ccTime t) {
  int found;
  ccTime local;
  if (t < split_) {
    found = 0;
    // A split_ of 0 gets here only with a negative t; the first child then shows its end.
    local = split_ != 0 ? t / split_ : 1;
  } else {
    found = 1;
    // A split_ of 1 means the first child fills the whole sequence (an infinite first child, or a
    // second child of no length). At t = 1 the second child then goes straight to its end.
    local = split_ == 1 ? 1 : (t - split_) / (1 - split_);
  }

  // Entering the second part always puts the first child at its end and stops it, even when one
  // large step jumps past split_.
  if (found == 1) {
    if (last_ == -1) {
      // The first action was jumped over: run it to its end.
      actions_[0]->startWithTarget(target_);
      actions_[0]->update(1);
      actions_[0]->stop();
    } else if (last_ == 0) {
      // An instant ran whole when it was first updated.
      if (!actsAsInstant(actions_[0].get())) actions_[0]->update(1);
      actions_[0]->stop();
    }
  }

  // An instant or a finished repeat is not updated twice.
  if (found == last_ && actions_[found]->isDone()) return;
  // Switching to a different child starts that child on the current target before updating it.
  if (found != last_) actions_[found]->startWithTarget(target_);
  actions_[found]->update(local);
  last_ = found;
}

// Reverses both the order and each child: a sequence of A then B becomes B reversed, then A
// reversed.
Ptr<CCFiniteTimeAction> CCSequence::reverse() const {
  Ptr<CCSequence> reversed = ccActionOfSameClass(*this);
  reversed->initOne(actions_[1]->reverse().get(), actions_[0]->reverse().get());
  return reversed;
}

// ---------------------------------------------------------------------------
// CCRepeat

OBJECT_DEFINE_CLASS(CCRepeat, CCActionInterval)

Ptr<CCRepeat> CCRepeat::actionWithAction(CCFiniteTimeAction* action, unsigned times) {
  auto repeat = platform::makeObject<CCRepeat>();
  if (!repeat->initWithAction(action, times)) return nullptr;
  return repeat;
}

// The duration is the inner duration times the count, for example 0.5 * 3 = 1.5. A count of 0
// gives a zero duration, stored as FLT_EPSILON, and isDone is true at once since total_ equals
// times_.
bool CCRepeat::initWithAction(CCFiniteTimeAction* action, unsigned times) {
  CCAssert(action != nullptr, "Repeat: action must be non-nil");
  if (!CCActionInterval::initWithDuration(action->duration() * static_cast<float>(times))) return false;
  times_ = times;
  innerAction_ = action;
  // Whether the inner action is an instant is decided once, at init.
  isActionInstant_ = actsAsInstant(action);
  total_ = 0;
  return true;
}

Ptr<CCAction> CCRepeat::copy() const {
  Ptr<CCRepeat> copy = ccActionOfSameClass(*this);
  copy->initWithAction(ccCopyAction(innerAction_.get()).get(), times_);
  return copy;
}

// total_ is reset first, and the inner action starts at once, unlike the children of a sequence.
// nextDt_ begins at the end of the first repetition, for example 0.25 when times_ is 4.
void CCRepeat::startWithTarget(platform::Object* target) {
  total_ = 0;
  nextDt_ = repetitionEnd(1);
  CCActionInterval::startWithTarget(target);
  innerAction_->startWithTarget(target);
}

void CCRepeat::stop() {
  innerAction_->stop();
  CCActionInterval::stop();
}

// Gives the progress at which a repetition ends, pinning the last one and any after it to exactly
// 1. With times_ 4: repetition 1 ends at 0.25, 3 at 0.75 and 4 at 1.
float CCRepeat::repetitionEnd(unsigned repetition) const {
  return repetition >= times_ ? 1.0f : static_cast<float>(repetition) / static_cast<float>(times_);
}

// Example with times_ 3 and t 0.7: repetitions is 2.1. Repetitions 1 and 2 are each finished
// (update(1), stop, restart), ending 3 waits for t >= 1, and the inner action gets 2.1 - 2 = 0.1.
// At t = 1 the third repetition is finished and the method returns with total_ 3.
void CCRepeat::update(ccTime t) {
  // Finished (or nothing to repeat): a later update, from reversed time or an
  // ease that swings back below its end, must not touch the stopped inner action.
  if (total_ >= times_) return;
  // The progress in repetitions. Each boundary is the whole number it reaches,
  // not a running sum of shares, so float error can neither add a repetition
  // nor move the last one's end away from t = 1.
  const float repetitions = t * static_cast<float>(times_);
  for (;;) {
    const unsigned ending = total_ + 1;
    // Inner boundaries use a strict >. A progress exactly on a boundary, such as repetitions 1.0,
    // still shows repetition 1 at its end (local 1) rather than starting repetition 2.
    const bool ended = ending < times_ ? repetitions > static_cast<float>(ending) : t >= 1;
    if (!ended) break;
    // Each repetition passed is shown at its end and stopped before the next starts, even when one
    // update skips over several repetitions.
    innerAction_->update(1);
    innerAction_->stop();
    total_ = ending;
    if (total_ == times_) return;
    innerAction_->startWithTarget(target_);
  }
  nextDt_ = repetitionEnd(total_ + 1);
  // An instant inner action only ever runs whole, at its boundaries.
  if (!isActionInstant_) innerAction_->update(repetitions - static_cast<float>(total_));
}

// Counts finished repetitions instead of elapsed time, so it stays correct when the repeat is
// driven by progress alone inside another action.
bool CCRepeat::isDone() const { return total_ == times_; }

Ptr<CCFiniteTimeAction> CCRepeat::reverse() const {
  Ptr<CCRepeat> reversed = ccActionOfSameClass(*this);
  reversed->initWithAction(innerAction_->reverse().get(), times_);
  return reversed;
}

// ---------------------------------------------------------------------------
// CCSpawn

OBJECT_DEFINE_CLASS(CCSpawn, CCActionInterval)

Ptr<CCFiniteTimeAction> CCSpawn::actions(std::initializer_list<Ptr<CCFiniteTimeAction>> list) {
  return foldPairs<CCSpawn>(list.begin(), list.end());
}

Ptr<CCFiniteTimeAction> CCSpawn::actionWithArray(const std::vector<Ptr<CCFiniteTimeAction>>& array) {
  CCAssert(!array.empty(), "Spawn: the array of actions must not be empty");
  return foldPairs<CCSpawn>(array.data(), array.data() + array.size());
}

Ptr<CCSpawn> CCSpawn::actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
  auto action = platform::makeObject<CCSpawn>();
  if (!action->initOne(one, two)) return nullptr;
  return action;
}

// The re-init asserts reject passing an action this spawn already holds.
bool CCSpawn::initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two) {
  CCAssert(one != nullptr && two != nullptr, "Spawn: arguments must be non-nil");
  CCAssert(one != one_.get() && one != two_.get(), "Spawn: reinit using same parameters is not supported");
  CCAssert(two != two_.get() && two != one_.get(), "Spawn: reinit using same parameters is not supported");
  const ccTime d1 = one->duration();
  const ccTime d2 = two->duration();
  // The spawn lasts as long as the longer child.
  if (!CCActionInterval::initWithDuration(d2 < d1 ? d1 : d2)) return false;
  one_ = one;
  two_ = two;
  // The shorter child is padded with a delay so both children span the same time. Example:
  // children of 1 and 3 give a duration of 3, and one_ becomes a sequence of one and a delay of 2.
  // Equal durations need no padding.
  if (d1 > d2) {
    two_ = CCSequence::actionOne(two, CCDelayTime::actionWithDuration(d1 - d2).get());
  } else if (d1 < d2) {
    one_ = CCSequence::actionOne(one, CCDelayTime::actionWithDuration(d2 - d1).get());
  }
  return true;
}

Ptr<CCAction> CCSpawn::copy() const {
  Ptr<CCSpawn> copy = ccActionOfSameClass(*this);
  copy->initOne(ccCopyAction(one_.get()).get(), ccCopyAction(two_.get()).get());
  return copy;
}

// Both children start together. The update flags are cleared so the first update reaches each
// child.
void CCSpawn::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  oneUpdated_ = twoUpdated_ = false;
  one_->startWithTarget(target);
  two_->startWithTarget(target);
}

void CCSpawn::step(ccTime dt) {
  if (!passesStepsOn(duration_, dt)) {
    CCActionInterval::step(dt);
    return;
  }
  // Both run by their own time; the shorter one is padded into an infinite
  // sequence, which runs it for its own duration (see CCSequence::step).
  advance(dt);
  // Marks both children as run, so a later progress-driven update skips a child that is already
  // done.
  oneUpdated_ = twoUpdated_ = true;
  if (!one_->isDone()) one_->step(dt);
  if (!two_->isDone()) two_->step(dt);
}

// Both children are stopped, whether or not they have finished.
void CCSpawn::stop() {
  one_->stop();
  two_->stop();
  CCActionInterval::stop();
}

namespace {

// Progress-driven inner actions never count elapsed time, so an instant is
// always done: once it has run, a later update of the spawn (t = 0, then 1)
// must not run it again.
void updateUnlessDone(CCFiniteTimeAction& action, bool& updated, ccTime t) {
  // The first update always runs, even for an action that already reports done before running.
  if (updated && action.isDone()) return;
  action.update(t);
  updated = true;
}

}  // namespace

// Both children get the same t, and the padding makes each reach its end at its own share. Example
// with children of 1 and 3: at t 0.5 the padded first child is past its split of 1/3, so it shows
// its end while the second shows 0.5.
void CCSpawn::update(ccTime t) {
  updateUnlessDone(*one_, oneUpdated_, t);
  updateUnlessDone(*two_, twoUpdated_, t);
}

// Reverses each child in place; the spawn itself keeps no order to reverse.
Ptr<CCFiniteTimeAction> CCSpawn::reverse() const {
  Ptr<CCSpawn> reversed = ccActionOfSameClass(*this);
  reversed->initOne(one_->reverse().get(), two_->reverse().get());
  return reversed;
}

// ---------------------------------------------------------------------------
// CCReverseTime

OBJECT_DEFINE_CLASS(CCReverseTime, CCActionInterval)

Ptr<CCReverseTime> CCReverseTime::actionWithAction(CCFiniteTimeAction* action) {
  auto reversed = platform::makeObject<CCReverseTime>();
  if (!reversed->initWithAction(action)) return nullptr;
  return reversed;
}

// Keeps the inner duration. wrapsInstant_ lets actsAsInstant and isDone treat a reversed instant
// as an instant.
bool CCReverseTime::initWithAction(CCFiniteTimeAction* action) {
  CCAssert(action != nullptr, "CCReverseTime: action should not be nil");
  CCAssert(action != other_.get(), "CCReverseTime: re-init doesn't support using the same arguments");
  if (!CCActionInterval::initWithDuration(action->duration())) return false;
  other_ = action;
  wrapsInstant_ = actsAsInstant(action);
  return true;
}

Ptr<CCAction> CCReverseTime::copy() const {
  Ptr<CCReverseTime> copy = ccActionOfSameClass(*this);
  copy->initWithAction(ccCopyAction(other_.get()).get());
  return copy;
}

// The inner action starts with this one, so its update can run from its end backwards.
void CCReverseTime::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  other_->startWithTarget(target);
}

void CCReverseTime::stop() {
  other_->stop();
  CCActionInterval::stop();
}

// Runs the inner action backwards: t 0.25 shows the inner action at 0.75, and t 1 shows its start.
void CCReverseTime::update(ccTime t) { other_->update(1 - t); }

bool CCReverseTime::isDone() const { return wrapsInstant_ || CCActionInterval::isDone(); }

// Reversing a reversal gives a copy of the inner action, not another wrapper.
Ptr<CCFiniteTimeAction> CCReverseTime::reverse() const { return ccCopyAction(other_.get()); }

// ---------------------------------------------------------------------------
// CCDelayTime

OBJECT_DEFINE_CLASS(CCDelayTime, CCActionInterval)

Ptr<CCDelayTime> CCDelayTime::actionWithDuration(ccTime duration) { return makeInterval<CCDelayTime>(duration); }

// Does nothing on update; only its duration matters.
void CCDelayTime::update(ccTime) {}

// A delay is its own reverse, with the same duration.
Ptr<CCFiniteTimeAction> CCDelayTime::reverse() const {
  Ptr<CCDelayTime> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_);
  return reversed;
}

// ---------------------------------------------------------------------------
// CCTargetedAction

OBJECT_DEFINE_CLASS(CCTargetedAction, CCActionInterval)

Ptr<CCTargetedAction> CCTargetedAction::actionWithTarget(platform::Object* target, CCFiniteTimeAction* action) {
  auto targeted = platform::makeObject<CCTargetedAction>();
  if (!targeted->initWithTarget(target, action)) return nullptr;
  return targeted;
}

// The inner duration is kept; the forced target replaces whatever target the action is later
// started with.
bool CCTargetedAction::initWithTarget(platform::Object* target, CCFiniteTimeAction* action) {
  CCAssert(action != nullptr, "TargetedAction: action must be non-nil");
  if (!CCActionInterval::initWithDuration(action->duration())) return false;
  forcedTarget_ = target;
  action_ = action;
  wrapsInstant_ = actsAsInstant(action);
  return true;
}

Ptr<CCAction> CCTargetedAction::copy() const {
  Ptr<CCTargetedAction> copy = ccActionOfSameClass(*this);
  copy->initWithTarget(forcedTarget_.get(), ccCopyAction(action_.get()).get());
  return copy;
}

// The target passed in is ignored: this action and its inner one both run on forcedTarget_, so a
// sequence or spawn holding it cannot redirect it.
void CCTargetedAction::startWithTarget(platform::Object*) {
  CCActionInterval::startWithTarget(forcedTarget_.get());
  action_->startWithTarget(forcedTarget_.get());
}

void CCTargetedAction::stop() { action_->stop(); }

// The progress is forwarded unchanged; only the target differs from the inner action.
void CCTargetedAction::update(ccTime t) { action_->update(t); }

bool CCTargetedAction::isDone() const { return wrapsInstant_ || CCActionInterval::isDone(); }

// ---------------------------------------------------------------------------
// CCRepeatForever

OBJECT_DEFINE_CLASS(CCRepeatForever, CCAction)

Ptr<CCRepeatForever> CCRepeatForever::actionWithAction(CCActionInterval* action) {
  auto repeat = platform::makeObject<CCRepeatForever>();
  if (!repeat->initWithAction(action)) return nullptr;
  return repeat;
}

// Derives from CCAction, not from the interval class, so it has no duration and is driven only by
// step.
bool CCRepeatForever::initWithAction(CCActionInterval* action) {
  CCAssert(action != nullptr, "RepeatForever: action must be non-nil");
  if (!CCAction::init()) return false;
  innerAction_ = action;
  return true;
}

Ptr<CCAction> CCRepeatForever::copy() const {
  Ptr<CCRepeatForever> copy = ccActionOfSameClass(*this);
  copy->initWithAction(ccCopyAction(innerAction_.get()).get());
  return copy;
}

void CCRepeatForever::startWithTarget(platform::Object* target) {
  CCAction::startWithTarget(target);
  innerAction_->startWithTarget(target);
}

// Example: with an inner duration of 1, elapsed 0.9 and dt 0.3, the inner action reaches 1.2 and
// is done. The overshoot 0.2 is carried over: after the restart, step(0) uses up the first tick,
// which ignores its dt, and step(0.2) puts the new repetition at progress 0.2.
void CCRepeatForever::step(ccTime dt) {
  innerAction_->step(dt);
  if (innerAction_->isDone()) {
    // Carry the overshoot into the next repetition.
    const ccTime diff = innerAction_->elapsed() - innerAction_->duration();
    innerAction_->startWithTarget(target_);
    innerAction_->step(0);
    innerAction_->step(diff);
  }
}

Ptr<CCRepeatForever> CCRepeatForever::reverse() const {
  Ptr<CCRepeatForever> reversed = ccActionOfSameClass(*this);
  reversed->initWithAction(platform::ptr_cast<CCActionInterval>(innerAction_->reverse()).get());
  return reversed;
}

// ---------------------------------------------------------------------------
// CCSpeed

OBJECT_DEFINE_CLASS(CCSpeed, CCAction)

Ptr<CCSpeed> CCSpeed::actionWithAction(CCActionInterval* action, float speed) {
  auto speedAction = platform::makeObject<CCSpeed>();
  if (!speedAction->initWithAction(action, speed)) return nullptr;
  return speedAction;
}

bool CCSpeed::initWithAction(CCActionInterval* action, float speed) {
  CCAssert(action != nullptr, "Speed: action must be non-nil");
  if (!CCAction::init()) return false;
  innerAction_ = action;
  speed_ = speed;
  return true;
}

Ptr<CCAction> CCSpeed::copy() const {
  Ptr<CCSpeed> copy = ccActionOfSameClass(*this);
  copy->initWithAction(ccCopyAction(innerAction_.get()).get(), speed_);
  return copy;
}

void CCSpeed::startWithTarget(platform::Object* target) {
  CCAction::startWithTarget(target);
  innerAction_->startWithTarget(target);
}

void CCSpeed::stop() {
  innerAction_->stop();
  CCAction::stop();
}

// Scales time, not progress. A speed of 2 turns a dt of 0.016 into 0.032 for the inner action, and
// a speed of 0 freezes it.
void CCSpeed::step(ccTime dt) { innerAction_->step(dt * speed_); }

// Finishes exactly when the inner action does.
bool CCSpeed::isDone() const { return innerAction_->isDone(); }

Ptr<CCSpeed> CCSpeed::reverse() const {
  Ptr<CCSpeed> reversed = ccActionOfSameClass(*this);
  reversed->initWithAction(platform::ptr_cast<CCActionInterval>(innerAction_->reverse()).get(), speed_);
  return reversed;
}

// ---------------------------------------------------------------------------
// Rotation

OBJECT_DEFINE_CLASS(CCRotateTo, CCActionInterval)

Ptr<CCRotateTo> CCRotateTo::actionWithDuration(ccTime duration, float angle) {
  // A single angle is used for both axes.
  return actionWithDuration(duration, angle, angle);
}

Ptr<CCRotateTo> CCRotateTo::actionWithDuration(ccTime duration, float angleX, float angleY) {
  auto action = platform::makeObject<CCRotateTo>();
  if (!action->initWithDuration(duration, angleX, angleY)) return nullptr;
  return action;
}

bool CCRotateTo::initWithDuration(ccTime duration, float angle) { return initWithDuration(duration, angle, angle); }

bool CCRotateTo::initWithDuration(ccTime duration, float angleX, float angleY) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  dstAngleX_ = angleX;
  dstAngleY_ = angleY;
  return true;
}

Ptr<CCAction> CCRotateTo::copy() const {
  Ptr<CCRotateTo> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, dstAngleX_, dstAngleY_);
  return copy;
}

void CCRotateTo::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  CCNode* node = nodeTarget(*this);
  // Rotation X is used as read; rotation Y is folded into one turn first.
  startAngleX_ = node->rotationX();
  // Example: a rotationX of 370 with a target of 0 gives a difference of -370, folded to -10, so X
  // ends at 360. Y is folded first, so the same values end Y at 0.
  diffAngleX_ = shortestTurn(dstAngleX_ - startAngleX_);
  const float y = node->rotationY();
  // std::fmod keeps the sign of its first operand: 370 folds to 10 and -370 folds to -10.
  startAngleY_ = std::fmod(y, y > 0 ? 360.0f : -360.0f);
  diffAngleY_ = shortestTurn(dstAngleY_ - startAngleY_);
}

void CCRotateTo::update(ccTime t) {
  CCNode* node = nodeTarget(*this);
  node->setRotationX(startAngleX_ + diffAngleX_ * t);
  node->setRotationY(startAngleY_ + diffAngleY_ * t);
}

OBJECT_DEFINE_CLASS(CCRotateBy, CCActionInterval)

Ptr<CCRotateBy> CCRotateBy::actionWithDuration(ccTime duration, float angle) {
  return actionWithDuration(duration, angle, angle);
}

Ptr<CCRotateBy> CCRotateBy::actionWithDuration(ccTime duration, float angleX, float angleY) {
  auto action = platform::makeObject<CCRotateBy>();
  if (!action->initWithDuration(duration, angleX, angleY)) return nullptr;
  return action;
}

bool CCRotateBy::initWithDuration(ccTime duration, float angle) { return initWithDuration(duration, angle, angle); }

bool CCRotateBy::initWithDuration(ccTime duration, float angleX, float angleY) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  angleX_ = angleX;
  angleY_ = angleY;
  return true;
}

Ptr<CCAction> CCRotateBy::copy() const {
  Ptr<CCRotateBy> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, angleX_, angleY_);
  return copy;
}

// The start angles are read at start, so the rotation is relative to wherever the node is then.
void CCRotateBy::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  CCNode* node = nodeTarget(*this);
  startAngleX_ = node->rotationX();
  startAngleY_ = node->rotationY();
}

void CCRotateBy::update(ccTime t) {
  CCNode* node = nodeTarget(*this);
  node->setRotationX(startAngleX_ + angleX_ * t);
  node->setRotationY(startAngleY_ + angleY_ * t);
}

// The same duration, turning the opposite way.
Ptr<CCFiniteTimeAction> CCRotateBy::reverse() const {
  Ptr<CCRotateBy> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_, -angleX_, -angleY_);
  return reversed;
}

// ---------------------------------------------------------------------------
// Moves

OBJECT_DEFINE_CLASS(CCMoveTo, CCActionInterval)

Ptr<CCMoveTo> CCMoveTo::actionWithDuration(ccTime duration, CGPoint position) {
  auto action = platform::makeObject<CCMoveTo>();
  if (!action->initWithDuration(duration, position)) return nullptr;
  return action;
}

bool CCMoveTo::initWithDuration(ccTime duration, CGPoint position) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  endPosition_ = position;
  return true;
}

Ptr<CCAction> CCMoveTo::copy() const {
  Ptr<CCMoveTo> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, endPosition_);
  return copy;
}

// The offset is measured from the position at start, so the node ends exactly on endPosition_
// whatever its start.
void CCMoveTo::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  startPosition_ = nodeTarget(*this)->position();
  delta_ = ccpSub(endPosition_, startPosition_);
}

void CCMoveTo::update(ccTime t) {
  nodeTarget(*this)->setPosition(ccp(startPosition_.x + delta_.x * t, startPosition_.y + delta_.y * t));
}

OBJECT_DEFINE_CLASS(CCMoveBy, CCMoveTo)

Ptr<CCMoveBy> CCMoveBy::actionWithDuration(ccTime duration, CGPoint delta) {
  auto action = platform::makeObject<CCMoveBy>();
  if (!action->initWithDuration(duration, delta)) return nullptr;
  return action;
}

// Skips CCMoveTo's init and stores the offset directly in delta_.
bool CCMoveBy::initWithDuration(ccTime duration, CGPoint delta) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  delta_ = delta;
  return true;
}

Ptr<CCAction> CCMoveBy::copy() const {
  Ptr<CCMoveBy> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, delta_);
  return copy;
}

void CCMoveBy::startWithTarget(platform::Object* target) {
  // CCMoveTo::startWithTarget overwrites delta_ with endPosition_ minus the start position. The
  // given offset is saved around that call so the move stays relative.
  const CGPoint delta = delta_;
  CCMoveTo::startWithTarget(target);
  delta_ = delta;
}

// The same duration with the offset negated.
Ptr<CCFiniteTimeAction> CCMoveBy::reverse() const {
  Ptr<CCMoveBy> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_, ccpNeg(delta_));
  return reversed;
}

// ---------------------------------------------------------------------------
// Skews

OBJECT_DEFINE_CLASS(CCSkewTo, CCActionInterval)

Ptr<CCSkewTo> CCSkewTo::actionWithDuration(ccTime duration, float skewX, float skewY) {
  auto action = platform::makeObject<CCSkewTo>();
  if (!action->initWithDuration(duration, skewX, skewY)) return nullptr;
  return action;
}

bool CCSkewTo::initWithDuration(ccTime duration, float skewX, float skewY) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  endSkewX_ = skewX;
  endSkewY_ = skewY;
  return true;
}

Ptr<CCAction> CCSkewTo::copy() const {
  Ptr<CCSkewTo> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, endSkewX_, endSkewY_);
  return copy;
}

// X is folded by 180 and Y by 360 before the turn is taken; the end skew is reached along the
// shortest direction after one fold.
void CCSkewTo::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  CCNode* node = nodeTarget(*this);
  const float x = node->skewX();
  startSkewX_ = std::fmod(x, x > 0 ? 180.0f : -180.0f);
  deltaX_ = shortestTurn(endSkewX_ - startSkewX_);
  const float y = node->skewY();
  startSkewY_ = std::fmod(y, y > 0 ? 360.0f : -360.0f);
  deltaY_ = shortestTurn(endSkewY_ - startSkewY_);
}

void CCSkewTo::update(ccTime t) {
  CCNode* node = nodeTarget(*this);
  node->setSkewX(startSkewX_ + deltaX_ * t);
  node->setSkewY(startSkewY_ + deltaY_ * t);
}

OBJECT_DEFINE_CLASS(CCSkewBy, CCSkewTo)

Ptr<CCSkewBy> CCSkewBy::actionWithDuration(ccTime duration, float deltaSkewX, float deltaSkewY) {
  auto action = platform::makeObject<CCSkewBy>();
  if (!action->initWithDuration(duration, deltaSkewX, deltaSkewY)) return nullptr;
  return action;
}

bool CCSkewBy::initWithDuration(ccTime duration, float deltaSkewX, float deltaSkewY) {
  // CCSkewTo's init also stores the offsets as end skews; startWithTarget replaces them.
  if (!CCSkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY)) return false;
  skewX_ = deltaSkewX;
  skewY_ = deltaSkewY;
  return true;
}

// The offsets computed and folded by CCSkewTo are dropped, so a skew by more than 180 is kept
// whole. Example: a folded start of 10 and an offset of 30 give an end of 40.
void CCSkewBy::startWithTarget(platform::Object* target) {
  CCSkewTo::startWithTarget(target);
  deltaX_ = skewX_;
  deltaY_ = skewY_;
  endSkewX_ = startSkewX_ + deltaX_;
  endSkewY_ = startSkewY_ + deltaY_;
}

// The same duration with both offsets negated.
Ptr<CCFiniteTimeAction> CCSkewBy::reverse() const {
  Ptr<CCSkewBy> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_, -skewX_, -skewY_);
  return reversed;
}

// ---------------------------------------------------------------------------
// Jumps

OBJECT_DEFINE_CLASS(CCJumpBy, CCActionInterval)

Ptr<CCJumpBy> CCJumpBy::actionWithDuration(ccTime duration, CGPoint position, float height, unsigned jumps) {
  auto action = platform::makeObject<CCJumpBy>();
  if (!action->initWithDuration(duration, position, height, jumps)) return nullptr;
  return action;
}

bool CCJumpBy::initWithDuration(ccTime duration, CGPoint position, float height, unsigned jumps) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  delta_ = position;
  height_ = height;
  jumps_ = jumps;
  return true;
}

Ptr<CCAction> CCJumpBy::copy() const {
  Ptr<CCJumpBy> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, delta_, height_, jumps_);
  return copy;
}

// Only the start position is read; delta_ stays the relative landing offset.
void CCJumpBy::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  startPosition_ = nodeTarget(*this)->position();
}

// frac is the position within the current jump, and 4 * frac * (1 - frac) peaks at 1 when frac is
// 0.5, so height_ is the peak height. Example with 2 jumps: t 0.25 is mid-air at full height, t
// 0.5 is back on the line, and t 1 gives frac 0, landing exactly on delta_. With 0 jumps the path
// is a straight line.
void CCJumpBy::update(ccTime t) {
  const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
  const float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
  const float x = delta_.x * t;
  nodeTarget(*this)->setPosition(ccp(startPosition_.x + x, startPosition_.y + y));
}

// Jumps back along the negated offset with the same height and count.
Ptr<CCFiniteTimeAction> CCJumpBy::reverse() const {
  Ptr<CCJumpBy> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_, ccpNeg(delta_), height_, jumps_);
  return reversed;
}

OBJECT_DEFINE_CLASS(CCJumpTo, CCJumpBy)

Ptr<CCJumpTo> CCJumpTo::actionWithDuration(ccTime duration, CGPoint position, float height, unsigned jumps) {
  auto action = platform::makeObject<CCJumpTo>();
  if (!action->initWithDuration(duration, position, height, jumps)) return nullptr;
  return action;
}

// The absolute destination given at init is turned into an offset from the position at start.
void CCJumpTo::startWithTarget(platform::Object* target) {
  CCJumpBy::startWithTarget(target);
  delta_ = ccpSub(delta_, startPosition_);
}

// ---------------------------------------------------------------------------
// Bezier curves

namespace {
// Cubic Bezier coordinate in Bernstein form.
float bezierAt(float a, float b, float c, float d, float t) {
  // At t 0.5 the weights are 1/8, 3/8, 3/8 and 1/8; t 0 gives a, and t 1 gives d.
  return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b + 3 * std::pow(t, 2.0f) * (1 - t) * c +
         std::pow(t, 3.0f) * d;
}
}  // namespace

OBJECT_DEFINE_CLASS(CCBezierBy, CCActionInterval)

Ptr<CCBezierBy> CCBezierBy::actionWithDuration(ccTime duration, ccBezierConfig config) {
  auto action = platform::makeObject<CCBezierBy>();
  if (!action->initWithDuration(duration, config)) return nullptr;
  return action;
}

bool CCBezierBy::initWithDuration(ccTime duration, ccBezierConfig config) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  config_ = config;
  return true;
}

Ptr<CCAction> CCBezierBy::copy() const {
  Ptr<CCBezierBy> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, config_);
  return copy;
}

void CCBezierBy::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  startPosition_ = nodeTarget(*this)->position();
}

// The curve starts at 0, so every point is an offset added to the start position.
void CCBezierBy::update(ccTime t) {
  const float x = bezierAt(0, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
  const float y = bezierAt(0, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
  nodeTarget(*this)->setPosition(ccpAdd(startPosition_, ccp(x, y)));
}

// Builds the curve from the end back to the start, relative to the end: the control points swap
// order and shift by minus the end, and the new end is the negated end.
Ptr<CCFiniteTimeAction> CCBezierBy::reverse() const {
  ccBezierConfig r;
  r.endPosition = ccpNeg(config_.endPosition);
  r.controlPoint_1 = ccpSub(config_.controlPoint_2, config_.endPosition);
  r.controlPoint_2 = ccpSub(config_.controlPoint_1, config_.endPosition);
  Ptr<CCBezierBy> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_, r);
  return reversed;
}

OBJECT_DEFINE_CLASS(CCBezierTo, CCBezierBy)

Ptr<CCBezierTo> CCBezierTo::actionWithDuration(ccTime duration, ccBezierConfig config) {
  auto action = platform::makeObject<CCBezierTo>();
  if (!action->initWithDuration(duration, config)) return nullptr;
  return action;
}

// The absolute points given at init are turned into offsets from the position at start.
void CCBezierTo::startWithTarget(platform::Object* target) {
  CCBezierBy::startWithTarget(target);
  config_.controlPoint_1 = ccpSub(config_.controlPoint_1, startPosition_);
  config_.controlPoint_2 = ccpSub(config_.controlPoint_2, startPosition_);
  config_.endPosition = ccpSub(config_.endPosition, startPosition_);
}

// ---------------------------------------------------------------------------
// Scales

OBJECT_DEFINE_CLASS(CCScaleTo, CCActionInterval)

Ptr<CCScaleTo> CCScaleTo::actionWithDuration(ccTime duration, float scale) {
  return actionWithDuration(duration, scale, scale);
}

Ptr<CCScaleTo> CCScaleTo::actionWithDuration(ccTime duration, float scaleX, float scaleY) {
  auto action = platform::makeObject<CCScaleTo>();
  if (!action->initWithDuration(duration, scaleX, scaleY)) return nullptr;
  return action;
}

bool CCScaleTo::initWithDuration(ccTime duration, float scale) { return initWithDuration(duration, scale, scale); }

bool CCScaleTo::initWithDuration(ccTime duration, float scaleX, float scaleY) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  endScaleX_ = scaleX;
  endScaleY_ = scaleY;
  return true;
}

Ptr<CCAction> CCScaleTo::copy() const {
  Ptr<CCScaleTo> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, endScaleX_, endScaleY_);
  return copy;
}

// Example: a start scale of 2 and an end of 3 give a delta of 1.
void CCScaleTo::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  CCNode* node = nodeTarget(*this);
  startScaleX_ = node->scaleX();
  startScaleY_ = node->scaleY();
  deltaX_ = endScaleX_ - startScaleX_;
  deltaY_ = endScaleY_ - startScaleY_;
}

void CCScaleTo::update(ccTime t) {
  CCNode* node = nodeTarget(*this);
  node->setScaleX(startScaleX_ + deltaX_ * t);
  node->setScaleY(startScaleY_ + deltaY_ * t);
}

OBJECT_DEFINE_CLASS(CCScaleBy, CCScaleTo)

Ptr<CCScaleBy> CCScaleBy::actionWithDuration(ccTime duration, float scale) {
  return actionWithDuration(duration, scale, scale);
}

Ptr<CCScaleBy> CCScaleBy::actionWithDuration(ccTime duration, float scaleX, float scaleY) {
  auto action = platform::makeObject<CCScaleBy>();
  if (!action->initWithDuration(duration, scaleX, scaleY)) return nullptr;
  return action;
}

// The end scale is a factor here: a start of 2 scaled by 1.5 gives a delta of 1, ending at 3.
void CCScaleBy::startWithTarget(platform::Object* target) {
  CCScaleTo::startWithTarget(target);
  deltaX_ = startScaleX_ * endScaleX_ - startScaleX_;
  deltaY_ = startScaleY_ * endScaleY_ - startScaleY_;
}

// Reverses with the reciprocal factor, so 2 is undone by 0.5.
Ptr<CCFiniteTimeAction> CCScaleBy::reverse() const {
  Ptr<CCScaleBy> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_, 1 / endScaleX_, 1 / endScaleY_);
  return reversed;
}

// ---------------------------------------------------------------------------
// Blink

OBJECT_DEFINE_CLASS(CCBlink, CCActionInterval)

Ptr<CCBlink> CCBlink::actionWithDuration(ccTime duration, unsigned blinks) {
  auto action = platform::makeObject<CCBlink>();
  if (!action->initWithDuration(duration, blinks)) return nullptr;
  return action;
}

bool CCBlink::initWithDuration(ccTime duration, unsigned blinks) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  times_ = blinks;
  return true;
}

Ptr<CCAction> CCBlink::copy() const {
  Ptr<CCBlink> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, times_);
  return copy;
}

void CCBlink::update(ccTime t) {
  // Once elapsed time reaches the duration, update leaves visibility alone, so the finishing step
  // keeps the state the previous step set.
  if (isDone()) return;
  // Example with 4 blinks: slice is 0.25, and the node is visible in the second half of each
  // slice. t 0.2 gives m 0.2, which is visible; t 0.3 gives m 0.05, which is hidden.
  const float slice = 1.0f / static_cast<float>(times_);
  const float m = std::fmod(t, slice);
  nodeTarget(*this)->setVisible(m > slice / 2);
}

// Blinking looks the same backwards, so its reverse is a copy.
Ptr<CCFiniteTimeAction> CCBlink::reverse() const { return ccCopyAction(this); }

// ---------------------------------------------------------------------------
// Fades and tints

OBJECT_DEFINE_CLASS(CCFadeIn, CCActionInterval)

Ptr<CCFadeIn> CCFadeIn::actionWithDuration(ccTime duration) { return makeInterval<CCFadeIn>(duration); }

// Always goes from 0 to 255, whatever the opacity at start; t 0.5 gives 127.5, truncated to 127.
void CCFadeIn::update(ccTime t) { rgbaTarget(*this)->setOpacity(toByte(255 * t)); }

Ptr<CCFiniteTimeAction> CCFadeIn::reverse() const { return CCFadeOut::actionWithDuration(duration_); }

OBJECT_DEFINE_CLASS(CCFadeOut, CCActionInterval)

Ptr<CCFadeOut> CCFadeOut::actionWithDuration(ccTime duration) { return makeInterval<CCFadeOut>(duration); }

// Always goes from 255 to 0, whatever the opacity at start.
void CCFadeOut::update(ccTime t) { rgbaTarget(*this)->setOpacity(toByte(255 * (1 - t))); }

Ptr<CCFiniteTimeAction> CCFadeOut::reverse() const { return CCFadeIn::actionWithDuration(duration_); }

OBJECT_DEFINE_CLASS(CCFadeTo, CCActionInterval)

Ptr<CCFadeTo> CCFadeTo::actionWithDuration(ccTime duration, uint8_t opacity) {
  auto action = platform::makeObject<CCFadeTo>();
  if (!action->initWithDuration(duration, opacity)) return nullptr;
  return action;
}

bool CCFadeTo::initWithDuration(ccTime duration, uint8_t opacity) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  toOpacity_ = opacity;
  return true;
}

Ptr<CCAction> CCFadeTo::copy() const {
  Ptr<CCFadeTo> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, toOpacity_);
  return copy;
}

void CCFadeTo::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  // The starting opacity is read at start, so the fade is from wherever the target is then.
  fromOpacity_ = rgbaTarget(*this)->opacity();
}

void CCFadeTo::update(ccTime t) {
  const float from = fromOpacity_;
  // Example: from 200 to 50 at t 0.5 gives 125.
  rgbaTarget(*this)->setOpacity(toByte(from + (static_cast<float>(toOpacity_) - from) * t));
}

OBJECT_DEFINE_CLASS(CCTintTo, CCActionInterval)

Ptr<CCTintTo> CCTintTo::actionWithDuration(ccTime duration, uint8_t red, uint8_t green, uint8_t blue) {
  auto action = platform::makeObject<CCTintTo>();
  if (!action->initWithDuration(duration, red, green, blue)) return nullptr;
  return action;
}

bool CCTintTo::initWithDuration(ccTime duration, uint8_t red, uint8_t green, uint8_t blue) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  to_ = ccc3(red, green, blue);
  return true;
}

Ptr<CCAction> CCTintTo::copy() const {
  Ptr<CCTintTo> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, to_.r, to_.g, to_.b);
  return copy;
}

void CCTintTo::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  from_ = rgbaTarget(*this)->color();
}

void CCTintTo::update(ccTime t) {
  // Each channel is interpolated on its own from the colour read at start.
  auto channel = [t](uint8_t from, uint8_t to) {
    const float f = from;
    return toByte(f + (static_cast<float>(to) - f) * t);
  };
  rgbaTarget(*this)->setColor(ccc3(channel(from_.r, to_.r), channel(from_.g, to_.g), channel(from_.b, to_.b)));
}

OBJECT_DEFINE_CLASS(CCTintBy, CCActionInterval)

Ptr<CCTintBy> CCTintBy::actionWithDuration(ccTime duration, int16_t red, int16_t green, int16_t blue) {
  auto action = platform::makeObject<CCTintBy>();
  if (!action->initWithDuration(duration, red, green, blue)) return nullptr;
  return action;
}

bool CCTintBy::initWithDuration(ccTime duration, int16_t red, int16_t green, int16_t blue) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  deltaR_ = red;
  deltaG_ = green;
  deltaB_ = blue;
  return true;
}

Ptr<CCAction> CCTintBy::copy() const {
  Ptr<CCTintBy> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, deltaR_, deltaG_, deltaB_);
  return copy;
}

void CCTintBy::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  // The start channels are kept as int16_t so that from + delta can leave 0 .. 255 before toByte
  // clamps it. Example: 200 + 100 = 300 at t 1 gives 255.
  const ccColor3B color = rgbaTarget(*this)->color();
  fromR_ = color.r;
  fromG_ = color.g;
  fromB_ = color.b;
}

void CCTintBy::update(ccTime t) {
  auto channel = [t](int16_t from, int16_t delta) {
    return toByte(static_cast<float>(from) + static_cast<float>(delta) * t);
  };
  rgbaTarget(*this)->setColor(ccc3(channel(fromR_, deltaR_), channel(fromG_, deltaG_), channel(fromB_, deltaB_)));
}

// The same duration with each channel delta negated.
Ptr<CCFiniteTimeAction> CCTintBy::reverse() const {
  Ptr<CCTintBy> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_, static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                             static_cast<int16_t>(-deltaB_));
  return reversed;
}

// ---------------------------------------------------------------------------
// CCAnimate

OBJECT_DEFINE_CLASS(CCAnimate, CCActionInterval)

Ptr<CCAnimate> CCAnimate::actionWithAnimation(CCAnimation* animation) {
  auto action = platform::makeObject<CCAnimate>();
  if (!action->initWithAnimation(animation)) return nullptr;
  return action;
}

CCAnimate::~CCAnimate() = default;

bool CCAnimate::initWithAnimation(CCAnimation* animation) {
  CCAssert(animation != nullptr, "Animate: argument Animation must be non-nil");
  // The duration is one loop's duration times the loop count, for example 0.5 * 3 = 1.5.
  if (!CCActionInterval::initWithDuration(animation->duration() * static_cast<float>(animation->loops()))) return false;
  nextFrame_ = 0;
  setAnimation(animation);
  origFrame_.reset();
  executedLoops_ = 0;
  return true;
}

// The split times depend on the frames and their delay units, so they are recomputed whenever the
// animation is set.
void CCAnimate::setAnimation(CCAnimation* animation) {
  CCAssert(animation != nullptr, "Animate: argument Animation must be non-nil");
  animation_ = animation;
  computeSplitTimes();
}

// Each split time is the part of one loop that passes before that frame starts. Example: delay
// units 1, 2 and 1 give a total of 4 and split times 0, 0.25 and 0.75. A frame without a sprite
// frame still takes its time slot.
void CCAnimate::computeSplitTimes() {
  CCArray* frames = animation_->frames();
  const float singleDuration = animation_->duration();
  splitTimes_.clear();
  splitTimes_.reserve(frames ? frames->count() : 0);
  const float totalUnits = animation_->totalDelayUnits();
  const float unit = totalUnits > 0 ? singleDuration / totalUnits : 0;
  float accumUnits = 0;
  // The list is cleared before this return, so an animation without a frame array leaves no split
  // times.
  if (!frames) return;
  for (platform::Object* object : *frames) {
    auto* frame = dynamic_cast<CCAnimationFrame*>(object);
    CCAssert(frame != nullptr, "Animate: the animation's frames must be CCAnimationFrame");
    if (!frame->spriteFrame()) {
      CCLOG("CCAnimate: animation frame %zu has no sprite frame; the sprite keeps its frame there", splitTimes_.size());
    }
    // An animation without length shows every frame from the start.
    splitTimes_.push_back(singleDuration > 0 ? accumUnits * unit / singleDuration : 0);
    accumUnits += frame->delayUnits();
  }
}

Ptr<CCAction> CCAnimate::copy() const {
  Ptr<CCAnimate> copy = ccActionOfSameClass(*this);
  copy->initWithAnimation(animation_->copy().get());
  return copy;
}

// The sprite's current frame is kept only when the animation asks for it to be restored. The frame
// and loop counters restart for the new run.
void CCAnimate::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  auto* sprite = targetAs<CCSprite>();
  CCAssert(sprite != nullptr, "CCAnimate needs a CCSprite target");
  origFrame_.reset();
  if (animation_->restoreOriginalFrame()) origFrame_ = sprite->displayFrame();
  nextFrame_ = 0;
  executedLoops_ = 0;
}

void CCAnimate::stop() {
  // Puts back the frame shown before the start, if one was kept.
  if (animation_->restoreOriginalFrame()) {
    auto* sprite = targetAs<CCSprite>();
    if (sprite && origFrame_) sprite->setDisplayFrame(origFrame_.get());
  }
  CCActionInterval::stop();
}

// Example with 2 loops and split times 0, 0.25 and 0.75: t 0.6 scales to 1.2, loop 1 starts
// (nextFrame_ 0), and the progress within the loop is 0.2, so frame 0 is shown. The search breaks
// after the first match, so one update shows at most one new frame and a large step catches up
// over the next updates.
void CCAnimate::update(ccTime t) {
  // Not running (updated before its start or after its stop): nothing to show on.
  auto* sprite = targetAs<CCSprite>();
  if (!sprite) return;
  // All loops but the last update.
  if (t < 1.0f) {
    // t 1 skips this scaling and keeps the last loop's progress at 1, since fmod would turn it
    // into 0.
    t *= static_cast<float>(animation_->loops());
    // A new loop begins: start from the first frame again.
    const unsigned loopNumber = static_cast<unsigned>(t > 0 ? t : 0);
    if (loopNumber > executedLoops_) {
      nextFrame_ = 0;
      ++executedLoops_;
    }
    // The progress within this loop.
    t = std::fmod(t, 1.0f);
  }

  // Only the frames the split times were computed for: frames added to the
  // shared animation later are not part of this action until setAnimation.
  CCArray* frames = animation_->frames();
  const size_t frameCount = std::min(splitTimes_.size(), static_cast<size_t>(frames ? frames->count() : 0));
  // The search starts at nextFrame_, so a frame that was already shown in this loop is not shown
  // again.
  for (size_t i = static_cast<size_t>(std::max(nextFrame_, 0)); i < frameCount; ++i) {
    if (splitTimes_[i] <= t) {
      auto* frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(static_cast<unsigned>(i)));
      if (frame && frame->spriteFrame()) sprite->setDisplayFrame(frame->spriteFrame());
      if (frame && !frame->userInfo().isNull()) {
        // A frame that carries user info posts a notification with the sprite and that info each
        // time it is shown.
        platform::NotificationCenter::defaultCenter().postNotification("CCAnimationFrameDisplayedNotification", sprite,
                                                                       frame->userInfo());
      }
      nextFrame_ = static_cast<int>(i) + 1;
      break;
    }
  }
}

// Builds a new animation with copies of the frames in reverse order, the same delay per unit, loop
// count and restore flag. The frames are cast without a check; computeSplitTimes asserts their
// type.
Ptr<CCFiniteTimeAction> CCAnimate::reverse() const {
  CCArray* frames = animation_->frames();
  const unsigned n = frames ? frames->count() : 0;
  Ptr<CCArray> reversedFrames = CCArray::arrayWithCapacity(n);
  for (unsigned i = n; i-- > 0;) {
    auto* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
    reversedFrames->addObject(frame->copy().get());
  }
  Ptr<CCAnimation> animation =
      CCAnimation::animationWithAnimationFrames(reversedFrames.get(), animation_->delayPerUnit(), animation_->loops());
  animation->setRestoreOriginalFrame(animation_->restoreOriginalFrame());
  Ptr<CCAnimate> reversed = ccActionOfSameClass(*this);
  reversed->initWithAnimation(animation.get());
  return reversed;
}
