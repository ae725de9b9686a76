/*
 * Interval actions that set a CCProgressTimer's percentage by linear interpolation in update. Both
 * check in startWithTarget that the target is a CCProgressTimer, which lets update cast target_
 * without checking; CCProgressTo also takes its start value from the timer at that moment.
 */
#include "CCActionProgressTimer.h"

#include "CCActionCopy.h"
#include "CCProgressTimer.h"
#include "ccMacros.h"

using platform::Ptr;

namespace {

CCProgressTimer* timerTarget(const CCAction& action, platform::Object* target) {
  auto* timer = dynamic_cast<CCProgressTimer*>(target);
  // With assertions off, a wrong target makes this return the null dynamic_cast result.
  CCAssert(timer != nullptr, action.classInfo()->name() + " needs a CCProgressTimer target");
  return timer;
}

}  // namespace

OBJECT_DEFINE_CLASS(CCProgressTo, CCActionInterval)

Ptr<CCProgressTo> CCProgressTo::actionWithDuration(ccTime duration, float percent) {
  auto action = platform::makeObject<CCProgressTo>();
  // A failed init gives null.
  if (!action->initWithDuration(duration, percent)) return nullptr;
  return action;
}

bool CCProgressTo::initWithDuration(ccTime duration, float percent) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  to_ = percent;
  return true;
}

Ptr<CCAction> CCProgressTo::copy() const {
  // A same-class instance re-initialised with this duration and end; its from_ is set again when
  // it starts.
  Ptr<CCProgressTo> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, to_);
  return copy;
}

void CCProgressTo::startWithTarget(platform::Object* target) {
  // The target is checked before the base start runs.
  CCProgressTimer* timer = timerTarget(*this, target);
  CCActionInterval::startWithTarget(target);
  // Read at each start, so every run begins where the timer stands then.
  from_ = timer->percentage();
  // A full timer runs again from empty.
  if (from_ == 100) from_ = 0;
}

void CCProgressTo::update(ccTime t) {
  // Example from 20 to 80 at t = 0.5: 20 + 60 * 0.5 = 50.
  static_cast<CCProgressTimer*>(target_)->setPercentage(from_ + (to_ - from_) * t);
}

OBJECT_DEFINE_CLASS(CCProgressFromTo, CCActionInterval)

Ptr<CCProgressFromTo> CCProgressFromTo::actionWithDuration(ccTime duration, float fromPercentage, float toPercentage) {
  auto action = platform::makeObject<CCProgressFromTo>();
  if (!action->initWithDuration(duration, fromPercentage, toPercentage)) return nullptr;
  return action;
}

bool CCProgressFromTo::initWithDuration(ccTime duration, float fromPercentage, float toPercentage) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  from_ = fromPercentage;
  to_ = toPercentage;
  return true;
}

Ptr<CCAction> CCProgressFromTo::copy() const {
  Ptr<CCProgressFromTo> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, from_, to_);
  return copy;
}

Ptr<CCFiniteTimeAction> CCProgressFromTo::reverse() const {
  Ptr<CCProgressFromTo> reversed = ccActionOfSameClass(*this);
  // The same duration with the two ends swapped.
  reversed->initWithDuration(duration_, to_, from_);
  return reversed;
}

void CCProgressFromTo::startWithTarget(platform::Object* target) {
  // The result is unused; the call is there for its assertion.
  timerTarget(*this, target);
  CCActionInterval::startWithTarget(target);
}

void CCProgressFromTo::update(ccTime t) {
  static_cast<CCProgressTimer*>(target_)->setPercentage(from_ + (to_ - from_) * t);
}
