#pragma once
// Ease actions: each wraps one interval action, runs for its duration and
// hands it f(t) in place of the progress t, where f is the ease's curve. The
// curves compute in single precision with the float power, sine and cosine;
// some overshoot and hand the wrapped action values outside 0 .. 1.

#include "CCActionInterval.h"

// The identity curve; the base of every ease.
class CCActionEase : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCActionEase)

  static platform::Ptr<CCActionEase> actionWithAction(CCActionInterval* action);
  // Asserts a non-null action; the duration is the action's at this moment.
  bool initWithAction(CCActionInterval* action);

  // The same class around a copy of the wrapped action.
  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void stop() override;
  void update(ccTime t) override;
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  CCActionInterval* inner() const { return other_.get(); }

 protected:
  // The wrapped action reversed, as an interval action.
  platform::Ptr<CCActionInterval> reversedInner() const;
  // A new ease of class T around `action`.
  template <class T>
  static platform::Ptr<T> wrap(CCActionInterval* action) {
    auto ease = platform::makeObject<T>();
    if (!ease->initWithAction(action)) return nullptr;
    return ease;
  }

  platform::Ptr<CCActionInterval> other_;
};

// Eases with a rate (the exponent of the power curves).
class CCEaseRateAction : public CCActionEase {
 public:
  OBJECT_DECLARE_CLASS(CCEaseRateAction)

  static platform::Ptr<CCEaseRateAction> actionWithAction(CCActionInterval* action, float rate);
  bool initWithAction(CCActionInterval* action, float rate);

  platform::Ptr<CCAction> copy() const override;
  // The same class around the reversed action, rate 1 / rate.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  float rate() const { return rate_; }
  void setRate(float rate) { rate_ = rate; }

 protected:
  using CCActionEase::initWithAction;
  template <class T>
  static platform::Ptr<T> wrapWithRate(CCActionInterval* action, float rate) {
    auto ease = platform::makeObject<T>();
    if (!ease->initWithAction(action, rate)) return nullptr;
    return ease;
  }
  float rate_ = 0;
};

#define CC_EASE_RATE_CLASS(Cls)                                                        \
  class Cls : public CCEaseRateAction {                                                \
   public:                                                                             \
    OBJECT_DECLARE_CLASS(Cls)                                                          \
    static platform::Ptr<Cls> actionWithAction(CCActionInterval* action, float rate) { \
      return wrapWithRate<Cls>(action, rate);                                          \
    }                                                                                  \
    void update(ccTime t) override;                                                    \
    platform::Ptr<CCFiniteTimeAction> reverse() const override;                        \
  };

// t^rate.
CC_EASE_RATE_CLASS(CCEaseIn)
// t^(1/rate).
CC_EASE_RATE_CLASS(CCEaseOut)
// t^rate on the first half, mirrored on the second; reversed keeps its rate.
CC_EASE_RATE_CLASS(CCEaseInOut)
#undef CC_EASE_RATE_CLASS

#define CC_EASE_CLASS(Cls, Base)                                                                       \
  class Cls : public Base {                                                                            \
   public:                                                                                             \
    OBJECT_DECLARE_CLASS(Cls)                                                                          \
    static platform::Ptr<Cls> actionWithAction(CCActionInterval* action) { return wrap<Cls>(action); } \
    void update(ccTime t) override;                                                                    \
    platform::Ptr<CCFiniteTimeAction> reverse() const override;                                        \
  };

CC_EASE_CLASS(CCEaseExponentialIn, CCActionEase)
CC_EASE_CLASS(CCEaseExponentialOut, CCActionEase)
CC_EASE_CLASS(CCEaseExponentialInOut, CCActionEase)
CC_EASE_CLASS(CCEaseSineIn, CCActionEase)
CC_EASE_CLASS(CCEaseSineOut, CCActionEase)
CC_EASE_CLASS(CCEaseSineInOut, CCActionEase)
CC_EASE_CLASS(CCEaseBackIn, CCActionEase)
CC_EASE_CLASS(CCEaseBackOut, CCActionEase)
CC_EASE_CLASS(CCEaseBackInOut, CCActionEase)

// Elastic eases: a period (default 0.3) sets the oscillation.
class CCEaseElastic : public CCActionEase {
 public:
  OBJECT_DECLARE_CLASS(CCEaseElastic)

  static platform::Ptr<CCEaseElastic> actionWithAction(CCActionInterval* action, float period = 0.3f);
  bool initWithAction(CCActionInterval* action);
  bool initWithAction(CCActionInterval* action, float period);

  platform::Ptr<CCAction> copy() const override;
  // Asserts: only the curves below can be reversed.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  float period() const { return period_; }
  void setPeriod(float period) { period_ = period; }

 protected:
  template <class T>
  static platform::Ptr<T> wrapWithPeriod(CCActionInterval* action, float period) {
    auto ease = platform::makeObject<T>();
    if (!ease->initWithAction(action, period)) return nullptr;
    return ease;
  }
  float period_ = 0.3f;
};

#define CC_EASE_ELASTIC_CLASS(Cls)                                                              \
  class Cls : public CCEaseElastic {                                                            \
   public:                                                                                      \
    OBJECT_DECLARE_CLASS(Cls)                                                                   \
    static platform::Ptr<Cls> actionWithAction(CCActionInterval* action, float period = 0.3f) { \
      return wrapWithPeriod<Cls>(action, period);                                               \
    }                                                                                           \
    void update(ccTime t) override;                                                             \
    platform::Ptr<CCFiniteTimeAction> reverse() const override;                                 \
  };

CC_EASE_ELASTIC_CLASS(CCEaseElasticIn)
CC_EASE_ELASTIC_CLASS(CCEaseElasticOut)
// A period of 0 becomes 0.45 at the first update strictly between 0 and 1.
CC_EASE_ELASTIC_CLASS(CCEaseElasticInOut)
#undef CC_EASE_ELASTIC_CLASS

// Bounce eases share the bounce curve.
class CCEaseBounce : public CCActionEase {
 public:
  OBJECT_DECLARE_CLASS(CCEaseBounce)
  static platform::Ptr<CCEaseBounce> actionWithAction(CCActionInterval* action) { return wrap<CCEaseBounce>(action); }
  // Four parabolic arcs reaching 1 at t = 1/2.75, 2/2.75, 2.5/2.75 and 1.
  float bounceTime(float t) const;
};

CC_EASE_CLASS(CCEaseBounceIn, CCEaseBounce)
CC_EASE_CLASS(CCEaseBounceOut, CCEaseBounce)
CC_EASE_CLASS(CCEaseBounceInOut, CCEaseBounce)
#undef CC_EASE_CLASS
