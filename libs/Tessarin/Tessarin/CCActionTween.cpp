/*
 * Each start looks up the target's setter for the key once and caches it. Each update then builds
 * one value and passes it through a one-slot argument vector that is reused.
 */
#include "CCActionTween.h"

#include "CCActionCopy.h"
#include "ccMacros.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCActionTween, CCActionInterval)

Ptr<CCActionTween> CCActionTween::actionWithDuration(ccTime duration, const std::string& key, float from, float to) {
  auto action = platform::makeObject<CCActionTween>();
  // A failed base init gives null rather than a half-set action.
  if (!action->initWithDuration(duration, key, from, to)) return nullptr;
  return action;
}

bool CCActionTween::initWithDuration(ccTime duration, const std::string& key, float from, float to) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  key_ = key;
  from_ = from;
  to_ = to;
  return true;
}

Ptr<CCAction> CCActionTween::copy() const {
  Ptr<CCActionTween> copy = ccActionOfSameClass(*this);
  // Only the init values carry over; delta_ and setter_ are filled in again when the copy is
  // started.
  copy->initWithDuration(duration_, key_, from_, to_);
  return copy;
}

Ptr<CCFiniteTimeAction> CCActionTween::reverse() const {
  Ptr<CCActionTween> reversed = ccActionOfSameClass(*this);
  // Swapping the two values is all that reversing needs.
  reversed->initWithDuration(duration_, key_, to_, from_);
  return reversed;
}

void CCActionTween::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  // Derived at start, so every run uses the current from_ and to_.
  delta_ = to_ - from_;
  setter_ = target ? target->classInfo()->findMethod(platform::Purpose::PropertySetter, key_) : nullptr;
  if (!setter_) {
    CCLOG("CCActionTween: %s has no float property \"%s\" to set",
          target ? target->classInfo()->name().c_str() : "(null)", key_.c_str());
  }
  // Sized once here, so update only overwrites slot 0.
  args_.resize(1);
}

void CCActionTween::update(ccTime t) {
  // With no setter found, updates change nothing on the target.
  if (!setter_) return;
  // Example: from 10 to 30 gives delta 20; at t = 0.25 this is 30 - 20 x 0.75 = 15, and at t = 1
  // it is exactly 30.
  args_[0] = to_ - delta_ * (1 - t);
  (*setter_)(target_, args_);
}
