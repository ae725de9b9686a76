#pragma once
// CCActionInterval: an action with a duration that turns elapsed time into a
// progress t from 0 to 1. The first step after a start delivers t = 0 and
// ignores that step's time; then t = elapsed / duration, clamped to [0, 1], and
// the action is done in the step where t reaches 1. A duration of 0 is stored
// as 2^-23, so such an action finishes on its second step; an infinite one
// keeps t at 0 and never finishes.
//
// Also here, the concrete interval actions:
// - composites that drive inner actions by progress (CCSequence, CCSpawn,
//   CCRepeat, CCReverseTime, CCTargetedAction) or by time (CCRepeatForever,
//   CCSpeed; and a sequence or spawn of infinite duration, which has no
//   progress to share out), and the pause CCDelayTime;
// - property actions that read their start values from the target when they
//   start and compute its state from t alone: rotate, move, skew, jump,
//   Bezier, scale, blink, fade and tint;
// - CCAnimate, which shows a CCAnimation's sprite frames on a CCSprite.

#include <initializer_list>
#include <vector>

#include "CCAction.h"
#include "Support/CGGeometry.h"

class CCAnimation;
class CCSpriteFrame;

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
  // Counts dt into the elapsed time and updates with the progress it brings.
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
  // The time keeping of step: counts dt (none on the first step after a
  // start) and answers the progress, clamped to [0, 1], without updating.
  ccTime advance(ccTime dt);

  ccTime elapsed_ = 0;
  bool firstTick_ = true;
};

// ---------------------------------------------------------------------------
// Composite and time actions

// Runs `one` and then `two`; longer lists are folded from the left into pairs.
class CCSequence : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCSequence)

  // [A, B, C] becomes pair(pair(A, B), C); the list ends at the first null; a
  // single action is answered itself; a null first action answers null.
  static platform::Ptr<CCFiniteTimeAction> actions(std::initializer_list<platform::Ptr<CCFiniteTimeAction>> list);
  // The same fold over a non-empty array.
  static platform::Ptr<CCFiniteTimeAction> actionWithArray(const std::vector<platform::Ptr<CCFiniteTimeAction>>& array);
  static platform::Ptr<CCSequence> actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
  // Duration one + two; asserts non-null arguments not already held.
  bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

  platform::Ptr<CCAction> copy() const override;
  // Of infinite duration, steps the running action by time instead of by a
  // share of the progress: a finite first action runs its own duration and
  // finishes once, and the infinite one after it never does.
  void step(ccTime dt) override;
  void startWithTarget(platform::Object* target) override;
  void stop() override;
  void update(ccTime t) override;
  // two reversed, then one reversed.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  platform::Ptr<CCFiniteTimeAction> actions_[2];
  float split_ = 0;  // the first action's share of the whole
  int last_ = -1;    // the slot updated last; -1 none yet
};

// Runs an action a fixed number of times; the inner action restarts from the
// target's current state at each repetition.
class CCRepeat : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCRepeat)

  static platform::Ptr<CCRepeat> actionWithAction(CCFiniteTimeAction* action, unsigned times);
  // Duration inner duration x times. An instant inner action (or a retargeted
  // or reversed instant) runs exactly `times` times, all on the step that
  // reaches the end; 0 times is done at once.
  bool initWithAction(CCFiniteTimeAction* action, unsigned times);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void stop() override;
  // Repetition k ends when t passes k / times, the last one at t >= 1; once all
  // have ended, later updates (reversed time, eases swinging back) do nothing.
  void update(ccTime t) override;
  bool isDone() const override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  CCFiniteTimeAction* innerAction() const { return innerAction_.get(); }
  void setInnerAction(CCFiniteTimeAction* action) { innerAction_ = action; }
  unsigned times() const { return times_; }

 protected:
  // The progress at which the given repetition (counted from 1) ends.
  float repetitionEnd(unsigned repetition) const;

  unsigned times_ = 0;
  unsigned total_ = 0;  // repetitions completed
  float nextDt_ = 0;    // progress at which the current repetition ends
  bool isActionInstant_ = false;
  platform::Ptr<CCFiniteTimeAction> innerAction_;
};

// Runs two actions at once; the shorter one is padded with a delay.
class CCSpawn : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCSpawn)

  static platform::Ptr<CCFiniteTimeAction> actions(std::initializer_list<platform::Ptr<CCFiniteTimeAction>> list);
  static platform::Ptr<CCFiniteTimeAction> actionWithArray(const std::vector<platform::Ptr<CCFiniteTimeAction>>& array);
  static platform::Ptr<CCSpawn> actionOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);
  bool initOne(CCFiniteTimeAction* one, CCFiniteTimeAction* two);

  platform::Ptr<CCAction> copy() const override;
  // Of infinite duration, steps both actions by time, as an infinite sequence does.
  void step(ccTime dt) override;
  void startWithTarget(platform::Object* target) override;
  void stop() override;
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  platform::Ptr<CCFiniteTimeAction> one_;
  platform::Ptr<CCFiniteTimeAction> two_;
  // Whether each action has been updated since the spawn started: one that has
  // and is done (an instant, a retargeted or reversed instant, a finished
  // repeat) is not updated again.
  bool oneUpdated_ = false;
  bool twoUpdated_ = false;
};

// Plays an action backwards: progress t becomes 1 - t.
class CCReverseTime : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCReverseTime)

  static platform::Ptr<CCReverseTime> actionWithAction(CCFiniteTimeAction* action);
  bool initWithAction(CCFiniteTimeAction* action);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void stop() override;
  void update(ccTime t) override;
  // Reversing an instant leaves an instant: done once it has run.
  bool isDone() const override;
  // A copy of the inner action.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
  // Whether the inner action is an instant or a wrapper of one.
  bool wrapsInstant() const { return wrapsInstant_; }

 protected:
  platform::Ptr<CCFiniteTimeAction> other_;
  bool wrapsInstant_ = false;
};

// Does nothing for its duration.
class CCDelayTime : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCDelayTime)

  static platform::Ptr<CCDelayTime> actionWithDuration(ccTime duration);

  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

// Runs an action on a fixed target whatever it is started with; it answers
// that target as its originalTarget, so put it inside a sequence or spawn.
class CCTargetedAction : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCTargetedAction)

  static platform::Ptr<CCTargetedAction> actionWithTarget(platform::Object* target, CCFiniteTimeAction* action);
  bool initWithTarget(platform::Object* target, CCFiniteTimeAction* action);

  platform::Ptr<CCAction> copy() const override;
  // Starts itself and the inner action on the forced target.
  void startWithTarget(platform::Object* target) override;
  // Stops the inner action only.
  void stop() override;
  void update(ccTime t) override;
  // Retargeting an instant leaves an instant: done once it has run.
  bool isDone() const override;
  // Whether the inner action is an instant or a wrapper of one.
  bool wrapsInstant() const { return wrapsInstant_; }

  platform::Object* forcedTarget() const { return forcedTarget_.get(); }
  void setForcedTarget(platform::Object* target) { forcedTarget_ = target; }

 protected:
  platform::Ptr<platform::Object> forcedTarget_;
  platform::Ptr<CCFiniteTimeAction> action_;
  bool wrapsInstant_ = false;
};

// Repeats an interval action endlessly, carrying each repetition's overshoot
// into the next; never done by itself.
class CCRepeatForever : public CCAction {
 public:
  OBJECT_DECLARE_CLASS(CCRepeatForever)

  static platform::Ptr<CCRepeatForever> actionWithAction(CCActionInterval* action);
  bool initWithAction(CCActionInterval* action);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void step(ccTime dt) override;
  bool isDone() const override { return false; }
  platform::Ptr<CCRepeatForever> reverse() const;

  CCActionInterval* innerAction() const { return innerAction_.get(); }
  void setInnerAction(CCActionInterval* action) { innerAction_ = action; }

 protected:
  platform::Ptr<CCActionInterval> innerAction_;
};

// Steps an interval action with its time steps multiplied by `speed`.
class CCSpeed : public CCAction {
 public:
  OBJECT_DECLARE_CLASS(CCSpeed)

  static platform::Ptr<CCSpeed> actionWithAction(CCActionInterval* action, float speed);
  bool initWithAction(CCActionInterval* action, float speed);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void stop() override;
  void step(ccTime dt) override;
  // The inner action's answer.
  bool isDone() const override;
  platform::Ptr<CCSpeed> reverse() const;

  float speed() const { return speed_; }
  void setSpeed(float speed) { speed_ = speed; }
  CCActionInterval* innerAction() const { return innerAction_.get(); }
  void setInnerAction(CCActionInterval* action) { innerAction_ = action; }

 protected:
  platform::Ptr<CCActionInterval> innerAction_;
  float speed_ = 1;
};

// ---------------------------------------------------------------------------
// Transform actions (the target is a CCNode). "To" forms aim at an absolute
// value, "By" forms add an amount; start values are read when they start.

class CCRotateTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCRotateTo)

  static platform::Ptr<CCRotateTo> actionWithDuration(ccTime duration, float angle);
  static platform::Ptr<CCRotateTo> actionWithDuration(ccTime duration, float angleX, float angleY);
  bool initWithDuration(ccTime duration, float angle);
  bool initWithDuration(ccTime duration, float angleX, float angleY);

  platform::Ptr<CCAction> copy() const override;
  // Turns the shorter way: each difference is folded once into -180 .. 180.
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  float dstAngleX_ = 0, startAngleX_ = 0, diffAngleX_ = 0;
  float dstAngleY_ = 0, startAngleY_ = 0, diffAngleY_ = 0;
};

class CCRotateBy : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCRotateBy)

  static platform::Ptr<CCRotateBy> actionWithDuration(ccTime duration, float angle);
  static platform::Ptr<CCRotateBy> actionWithDuration(ccTime duration, float angleX, float angleY);
  bool initWithDuration(ccTime duration, float angle);
  bool initWithDuration(ccTime duration, float angleX, float angleY);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  float angleX_ = 0, startAngleX_ = 0;
  float angleY_ = 0, startAngleY_ = 0;
};

class CCMoveTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCMoveTo)

  static platform::Ptr<CCMoveTo> actionWithDuration(ccTime duration, CGPoint position);
  bool initWithDuration(ccTime duration, CGPoint position);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  CGPoint endPosition_;
  CGPoint startPosition_;
  CGPoint delta_;
};

class CCMoveBy : public CCMoveTo {
 public:
  OBJECT_DECLARE_CLASS(CCMoveBy)

  static platform::Ptr<CCMoveBy> actionWithDuration(ccTime duration, CGPoint delta);
  bool initWithDuration(ccTime duration, CGPoint delta);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

class CCSkewTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCSkewTo)

  static platform::Ptr<CCSkewTo> actionWithDuration(ccTime duration, float skewX, float skewY);
  virtual bool initWithDuration(ccTime duration, float skewX, float skewY);

  // A new action of the receiver's class with the stored end skews.
  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  using CCActionInterval::initWithDuration;
  float skewX_ = 0, skewY_ = 0;  // the amounts of a CCSkewBy
  float startSkewX_ = 0, startSkewY_ = 0;
  float endSkewX_ = 0, endSkewY_ = 0;
  float deltaX_ = 0, deltaY_ = 0;
};

class CCSkewBy : public CCSkewTo {
 public:
  OBJECT_DECLARE_CLASS(CCSkewBy)

  static platform::Ptr<CCSkewBy> actionWithDuration(ccTime duration, float deltaSkewX, float deltaSkewY);
  bool initWithDuration(ccTime duration, float deltaSkewX, float deltaSkewY) override;

  // End skew = start + amount (the end fields are rewritten).
  void startWithTarget(platform::Object* target) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

class CCJumpBy : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCJumpBy)

  static platform::Ptr<CCJumpBy> actionWithDuration(ccTime duration, CGPoint position, float height, unsigned jumps);
  bool initWithDuration(ccTime duration, CGPoint position, float height, unsigned jumps);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  using CCActionInterval::initWithDuration;
  CGPoint startPosition_;
  CGPoint delta_;
  float height_ = 0;
  unsigned jumps_ = 0;
};

// delta_ holds the destination until it starts; then the offset to it.
class CCJumpTo : public CCJumpBy {
 public:
  OBJECT_DECLARE_CLASS(CCJumpTo)

  static platform::Ptr<CCJumpTo> actionWithDuration(ccTime duration, CGPoint position, float height, unsigned jumps);
  void startWithTarget(platform::Object* target) override;
};

struct _ccBezierConfig {
  CGPoint endPosition;
  CGPoint controlPoint_1;
  CGPoint controlPoint_2;
};
typedef _ccBezierConfig ccBezierConfig;

class CCBezierBy : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCBezierBy)

  static platform::Ptr<CCBezierBy> actionWithDuration(ccTime duration, ccBezierConfig config);
  bool initWithDuration(ccTime duration, ccBezierConfig config);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  using CCActionInterval::initWithDuration;
  ccBezierConfig config_;
  CGPoint startPosition_;
};

// The config holds absolute points until it starts; then relative ones.
class CCBezierTo : public CCBezierBy {
 public:
  OBJECT_DECLARE_CLASS(CCBezierTo)

  static platform::Ptr<CCBezierTo> actionWithDuration(ccTime duration, ccBezierConfig config);
  void startWithTarget(platform::Object* target) override;
};

class CCScaleTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCScaleTo)

  static platform::Ptr<CCScaleTo> actionWithDuration(ccTime duration, float scale);
  static platform::Ptr<CCScaleTo> actionWithDuration(ccTime duration, float scaleX, float scaleY);
  bool initWithDuration(ccTime duration, float scale);
  bool initWithDuration(ccTime duration, float scaleX, float scaleY);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  float startScaleX_ = 0, startScaleY_ = 0;
  float endScaleX_ = 0, endScaleY_ = 0;  // the factors of a CCScaleBy
  float deltaX_ = 0, deltaY_ = 0;
};

class CCScaleBy : public CCScaleTo {
 public:
  OBJECT_DECLARE_CLASS(CCScaleBy)

  static platform::Ptr<CCScaleBy> actionWithDuration(ccTime duration, float scale);
  static platform::Ptr<CCScaleBy> actionWithDuration(ccTime duration, float scaleX, float scaleY);

  void startWithTarget(platform::Object* target) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

// Shows and hides the target `times` times; never restores its visibility.
class CCBlink : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCBlink)

  static platform::Ptr<CCBlink> actionWithDuration(ccTime duration, unsigned blinks);
  bool initWithDuration(ccTime duration, unsigned blinks);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  using CCActionInterval::initWithDuration;
  unsigned times_ = 0;
};

// ---------------------------------------------------------------------------
// Colour actions (the target adopts CCRGBAProtocol). Byte values are computed
// in float, clamped to 0 .. 255 and truncated.

class CCFadeIn : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCFadeIn)
  static platform::Ptr<CCFadeIn> actionWithDuration(ccTime duration);
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

class CCFadeOut : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCFadeOut)
  static platform::Ptr<CCFadeOut> actionWithDuration(ccTime duration);
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};

class CCFadeTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCFadeTo)

  static platform::Ptr<CCFadeTo> actionWithDuration(ccTime duration, uint8_t opacity);
  bool initWithDuration(ccTime duration, uint8_t opacity);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  using CCActionInterval::initWithDuration;
  uint8_t toOpacity_ = 0, fromOpacity_ = 0;
};

class CCTintTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCTintTo)

  static platform::Ptr<CCTintTo> actionWithDuration(ccTime duration, uint8_t red, uint8_t green, uint8_t blue);
  bool initWithDuration(ccTime duration, uint8_t red, uint8_t green, uint8_t blue);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  using CCActionInterval::initWithDuration;
  ccColor3B to_, from_;
};

class CCTintBy : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCTintBy)

  static platform::Ptr<CCTintBy> actionWithDuration(ccTime duration, int16_t red, int16_t green, int16_t blue);
  bool initWithDuration(ccTime duration, int16_t red, int16_t green, int16_t blue);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  using CCActionInterval::initWithDuration;
  int16_t deltaR_ = 0, deltaG_ = 0, deltaB_ = 0;
  int16_t fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

// ---------------------------------------------------------------------------
// Frame animation

// Plays a CCAnimation on a CCSprite: switches the sprite's display frame at
// each frame's start time, repeats the frame list `loops` times within its
// duration, puts the original frame back on stop when the animation asks for
// it, and posts "CCAnimationFrameDisplayedNotification" (object: the sprite,
// user info: the frame's) whenever a frame with user info is shown. At most
// one frame is shown per update.
class CCAnimate : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCAnimate)

  static platform::Ptr<CCAnimate> actionWithAnimation(CCAnimation* animation);
  // Asserts a non-null animation; duration = one loop x loops.
  bool initWithAnimation(CCAnimation* animation);

  // The same class with a copy of the animation.
  platform::Ptr<CCAction> copy() const override;
  // The target must be a CCSprite.
  void startWithTarget(platform::Object* target) override;
  void stop() override;
  void update(ccTime t) override;
  // The frames (copied) in reverse order, same delay per unit, loops and restore flag.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  CCAnimation* animation() const { return animation_.get(); }
  // Also computes the split times of the animation's frames as they are now.
  void setAnimation(CCAnimation* animation);

 protected:
  ~CCAnimate() override;

  void computeSplitTimes();

  std::vector<float> splitTimes_;  // each frame's start as a fraction of one loop
  int nextFrame_ = 0;
  platform::Ptr<CCAnimation> animation_;
  platform::Ptr<CCSpriteFrame> origFrame_;
  unsigned executedLoops_ = 0;
};
