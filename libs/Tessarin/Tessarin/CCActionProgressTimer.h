#pragma once
// Interval actions that drive a CCProgressTimer's percentage linearly over
// their duration (the timer clamps what it is given to 0..100).

#include "CCActionInterval.h"

// From the timer's percentage when started to `percent`; a timer standing at
// exactly 100 restarts from 0.
class CCProgressTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCProgressTo)

  static platform::Ptr<CCProgressTo> actionWithDuration(ccTime duration, float percent);
  bool initWithDuration(ccTime duration, float percent);

  // The same class, duration and end percentage.
  platform::Ptr<CCAction> copy() const override;
  // The target must be a CCProgressTimer.
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  using CCActionInterval::initWithDuration;
  float to_ = 0;
  float from_ = 0;
};

// From one percentage to another, whatever the timer shows when started.
class CCProgressFromTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCProgressFromTo)

  static platform::Ptr<CCProgressFromTo> actionWithDuration(ccTime duration, float fromPercentage, float toPercentage);
  bool initWithDuration(ccTime duration, float fromPercentage, float toPercentage);

  platform::Ptr<CCAction> copy() const override;
  // The same duration from `to` back to `from`.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
  // The target must be a CCProgressTimer.
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  using CCActionInterval::initWithDuration;
  float to_ = 0;
  float from_ = 0;
};
