#pragma once
// The action model: an action changes one target over time. The action
// manager starts it on its target when it is added, steps it once per frame,
// asks isDone after every step, sends stop when it finished and drops it.
// Actions never retain their target; the manager keeps the target alive while
// it has running actions.
//
// CCAction is the root; CCFiniteTimeAction adds a duration and reverse.
// Interval and instant actions are in CCActionInterval.h / CCActionInstant.h.
// Targets are plain objects (in practice nodes); targetAs<T>() casts.

#include <string>

#include "ccTypes.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCNode;

class CCAction : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCAction)

  static platform::Ptr<CCAction> action();

  CCAction() = default;
  // No target, tag kCCNoTag.
  bool init();

  // A new, unstarted action of the same class; this base copy keeps the tag.
  // Every action with parameters overrides it.
  virtual platform::Ptr<CCAction> copy() const;

  // Stores the target; an override calls this first, then resets its run state
  // and reads its start values from the target.
  virtual void startWithTarget(platform::Object* target);
  // Clears target (originalTarget stays); an override stops its inner actions first.
  virtual void stop();
  // Asked after every step; YES makes the manager stop and drop the action.
  virtual bool isDone() const;
  // Once per frame with the frame's time step.
  virtual void step(ccTime dt);
  // Applies progress t (may be outside 0..1, repeated or going backwards).
  virtual void update(ccTime t);

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // The target while the action runs; null before the first start and after stop.
  platform::Object* target() const { return target_; }
  // The target of the last start; survives stop.
  platform::Object* originalTarget() const { return originalTarget_; }
  template <class T>
  T* targetAs() const {
    return dynamic_cast<T*>(target_);
  }

  std::string description() const override;

 protected:
  platform::Object* originalTarget_ = nullptr;  // not retained
  platform::Object* target_ = nullptr;          // not retained
  int tag_ = kCCNoTag;
};

class CCFiniteTimeAction : public CCAction {
 public:
  OBJECT_DECLARE_CLASS(CCFiniteTimeAction)

  ccTime duration() const { return duration_; }
  // A NaN duration counts as 0, so an action given one still finishes.
  void setDuration(ccTime duration) { duration_ = duration != duration ? 0 : duration; }
  // The motion played backwards, as a new action; the base logs and answers null.
  virtual platform::Ptr<CCFiniteTimeAction> reverse() const;

 protected:
  ccTime duration_ = 0;
};
