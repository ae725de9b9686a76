#include "CCActionInterval.h"

#include <cfloat>

#include "ccMacros.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCActionInterval, CCFiniteTimeAction)

Ptr<CCActionInterval> CCActionInterval::actionWithDuration(ccTime duration) {
  auto action = platform::makeObject<CCActionInterval>();
  if (!action->initWithDuration(duration)) return nullptr;
  return action;
}

bool CCActionInterval::init() {
  CCAssert(false, "IntervalActionInit: Init not supported. Use InitWithDuration");
  return false;
}

bool CCActionInterval::initWithDuration(ccTime duration) {
  if (!CCFiniteTimeAction::init()) return false;
  // A zero duration would divide by zero in step.
  duration_ = duration == 0 ? FLT_EPSILON : duration;
  elapsed_ = 0;
  firstTick_ = true;
  return true;
}

Ptr<CCAction> CCActionInterval::copy() const {
  Ptr<CCActionInterval> copy = platform::ptr_cast<CCActionInterval>(classInfo()->createInstance());
  CCAssert(copy != nullptr, "CCActionInterval: " + classInfo()->name() + " cannot be copied through its class");
  copy->initWithDuration(duration_);
  return copy;
}

bool CCActionInterval::isDone() const { return elapsed_ >= duration_; }

void CCActionInterval::step(ccTime dt) {
  if (firstTick_) {
    firstTick_ = false;
    elapsed_ = 0;
  } else {
    elapsed_ += dt;
  }
  const ccTime d = duration_ > FLT_EPSILON ? duration_ : FLT_EPSILON;
  ccTime t = elapsed_ / d;
  if (t > 1) t = 1;
  if (t < 0) t = 0;
  update(t);
}

void CCActionInterval::startWithTarget(platform::Object* target) {
  CCFiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
  firstTick_ = true;
}

Ptr<CCFiniteTimeAction> CCActionInterval::reverse() const {
  CCAssert(false, "CCIntervalAction: reverse not implemented.");
  return nullptr;
}

void CCActionInterval::setAmplitudeRate(float) {
  throw platform::AssertionFailure("IntervalAction (Amplitude): Abstract class needs implementation");
}

float CCActionInterval::getAmplitudeRate() const {
  throw platform::AssertionFailure("IntervalAction (Amplitude): Abstract class needs implementation");
}
