#pragma once
// CCActionInterval: an action with a duration that turns elapsed time into a
// progress t from 0 to 1. The first step after a start delivers t = 0 and
// ignores that step's time; then t = elapsed / duration, clamped to [0, 1], and
// the action is done in the step where t reaches 1. A duration of 0 is stored
// as 2^-23, so such an action finishes on its second step.
// The concrete interval actions derive from this class.

#include "CCAction.h"

class CCActionInterval : public CCFiniteTimeAction {
 public:
  OBJECT_DECLARE_CLASS(CCActionInterval)

  static platform::Ptr<CCActionInterval> actionWithDuration(ccTime duration);

  CCActionInterval() = default;
  // The designated initialiser: duration (0 becomes 2^-23), elapsed 0, first tick.
  bool initWithDuration(ccTime duration);

  // A new action of the same class with this duration; the tag is not copied.
  platform::Ptr<CCAction> copy() const override;
  bool isDone() const override;
  void step(ccTime dt) override;
  // Base start, then elapsed 0 and first tick.
  void startWithTarget(platform::Object* target) override;
  // Asserts: an interval action without its own reverse cannot be reversed.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  ccTime elapsed() const { return elapsed_; }

  // Amplitude of grid effects; actions without one raise.
  virtual void setAmplitudeRate(float amplitudeRate);
  virtual float getAmplitudeRate() const;

 protected:
  // Interval actions are made with initWithDuration; a plain init asserts.
  // Not public, so that making one through its class never runs it.
  bool init();

  ccTime elapsed_ = 0;
  bool firstTick_ = true;
};
