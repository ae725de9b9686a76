/*
 * Each ease wraps one interval action and forwards start and stop to it. On each update, it passes
 * the wrapped action a reshaped progress instead of t. copy builds an object of the same class
 * through the class factory around a deep copy of the wrapped action. reverse reverses the wrapped
 * action as an interval action and wraps it again. In curves become Out curves and Out become In,
 * except the rate eases, which keep their class with the inverse rate. The symmetric InOut curves
 * keep their class.
 */
#include "CCActionEase.h"

#include <cmath>

#include "CCActionCopy.h"
#include "ccMacros.h"

using platform::Ptr;

namespace {
// The curves' constants as single-precision floats.
constexpr float kPi = 3.1415927f;
// Half of pi, used by the sine in and out curves.
constexpr float kPiHalf = 1.5707964f;
// Overshoot factor of the back curves. The in-out curve scales it by 1.525, so it dips and
// overshoots further.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = 1.70158f * 1.525f;
}  // namespace

// ---------------------------------------------------------------------------
// CCActionEase

OBJECT_DEFINE_CLASS(CCActionEase, CCActionInterval)

Ptr<CCActionEase> CCActionEase::actionWithAction(CCActionInterval* action) { return wrap<CCActionEase>(action); }

bool CCActionEase::initWithAction(CCActionInterval* action) {
  CCAssert(action != nullptr, "Ease: arguments must be non-nil");
  if (!CCActionInterval::initWithDuration(action->duration())) return false;
  other_ = action;
  return true;
}

Ptr<CCAction> CCActionEase::copy() const {
  Ptr<CCActionEase> copy = ccActionOfSameClass(*this);
  // The wrapped action is deep-copied so that two running copies do not share its progress or
  // target.
  copy->initWithAction(ccCopyAction(other_.get()).get());
  return copy;
}

void CCActionEase::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  // The base call runs first because it sets target_, which the wrapped action is then started on.
  other_->startWithTarget(target_);
}

void CCActionEase::stop() {
  // The wrapped action is stopped before the wrapper's own stop.
  other_->stop();
  CCActionInterval::stop();
}

void CCActionEase::update(ccTime t) { other_->update(t); }

Ptr<CCActionInterval> CCActionEase::reversedInner() const {
  // ptr_cast gives null when the wrapped action's reverse is not an interval action, which the
  // assertion catches.
  Ptr<CCActionInterval> reversed = platform::ptr_cast<CCActionInterval>(other_->reverse());
  CCAssert(reversed != nullptr, "Ease: the wrapped action has no interval reverse");
  return reversed;
}

Ptr<CCFiniteTimeAction> CCActionEase::reverse() const {
  Ptr<CCActionEase> reversed = ccActionOfSameClass(*this);
  reversed->initWithAction(reversedInner().get());
  return reversed;
}

// ---------------------------------------------------------------------------
// Rate eases

OBJECT_DEFINE_CLASS(CCEaseRateAction, CCActionEase)

Ptr<CCEaseRateAction> CCEaseRateAction::actionWithAction(CCActionInterval* action, float rate) {
  return wrapWithRate<CCEaseRateAction>(action, rate);
}

bool CCEaseRateAction::initWithAction(CCActionInterval* action, float rate) {
  if (!CCActionEase::initWithAction(action)) return false;
  setRate(rate);
  return true;
}

Ptr<CCAction> CCEaseRateAction::copy() const {
  Ptr<CCEaseRateAction> copy = ccActionOfSameClass(*this);
  copy->initWithAction(ccCopyAction(other_.get()).get(), rate_);
  return copy;
}

Ptr<CCFiniteTimeAction> CCEaseRateAction::reverse() const {
  Ptr<CCEaseRateAction> reversed = ccActionOfSameClass(*this);
  // The rate is inverted because the same class is reused. A CCEaseIn with rate 2 computes t^2,
  // and its reverse computes t^0.5.
  reversed->initWithAction(reversedInner().get(), 1 / rate_);
  return reversed;
}

OBJECT_DEFINE_CLASS(CCEaseIn, CCEaseRateAction)

void CCEaseIn::update(ccTime t) { other_->update(std::pow(t, rate_)); }

// Same class with rate 1 / rate, so t^rate becomes t^(1/rate).
Ptr<CCFiniteTimeAction> CCEaseIn::reverse() const { return CCEaseRateAction::reverse(); }

OBJECT_DEFINE_CLASS(CCEaseOut, CCEaseRateAction)

void CCEaseOut::update(ccTime t) { other_->update(std::pow(t, 1 / rate_)); }

// For example, a CCEaseOut with rate 3 computes t^(1/3), and its reverse computes t^3.
Ptr<CCFiniteTimeAction> CCEaseOut::reverse() const { return CCEaseRateAction::reverse(); }

OBJECT_DEFINE_CLASS(CCEaseInOut, CCEaseRateAction)

void CCEaseInOut::update(ccTime t) {
  // With rate 2: t = 0.25 gives u = 0.5 and 0.5 * 0.25 = 0.125, while t = 0.75 gives 1 - 0.5 *
  // 0.25 = 0.875. At t = 0.5 both halves give 0.5.
  const float u = t * 2;
  if (u < 1) {
    other_->update(0.5f * std::pow(u, rate_));
  } else {
    other_->update(1.0f - 0.5f * std::pow(2 - u, rate_));
  }
}

// The rate is kept because the curve is mirrored about t = 0.5, so reversing the wrapped action is
// enough.
Ptr<CCFiniteTimeAction> CCEaseInOut::reverse() const { return actionWithAction(reversedInner().get(), rate_); }

// ---------------------------------------------------------------------------
// Exponential eases

OBJECT_DEFINE_CLASS(CCEaseExponentialIn, CCActionEase)

void CCEaseExponentialIn::update(ccTime t) {
  // Not quite 0 .. 1: 2^-10 - 0.001 just after the start, 0.999 at the end.
  other_->update(t == 0 ? 0 : std::pow(2.0f, 10 * (t / 1 - 1)) - 1 * 0.001f);
}

// The reverse is the opposite exponential curve around the reversed wrapped action.
Ptr<CCFiniteTimeAction> CCEaseExponentialIn::reverse() const {
  return CCEaseExponentialOut::actionWithAction(reversedInner().get());
}

OBJECT_DEFINE_CLASS(CCEaseExponentialOut, CCActionEase)

void CCEaseExponentialOut::update(ccTime t) { other_->update(t == 1 ? 1 : -std::pow(2.0f, -10 * t / 1) + 1); }

Ptr<CCFiniteTimeAction> CCEaseExponentialOut::reverse() const {
  return CCEaseExponentialIn::actionWithAction(reversedInner().get());
}

OBJECT_DEFINE_CLASS(CCEaseExponentialInOut, CCActionEase)

void CCEaseExponentialInOut::update(ccTime t) {
  // Neither endpoint is special-cased. t = 0 gives 0.5 * 2^-10, t = 0.25 gives 0.015625, t = 0.5
  // gives 0.5, and t = 1 gives 0.5 * (2 - 2^-10).
  const float u = t / 0.5f;
  if (u < 1) {
    other_->update(0.5f * std::pow(2.0f, 10 * (u - 1)));
  } else {
    other_->update(0.5f * (-std::pow(2.0f, -10 * (u - 1)) + 2));
  }
}

Ptr<CCFiniteTimeAction> CCEaseExponentialInOut::reverse() const { return CCActionEase::reverse(); }

// ---------------------------------------------------------------------------
// Sine eases

OBJECT_DEFINE_CLASS(CCEaseSineIn, CCActionEase)

void CCEaseSineIn::update(ccTime t) { other_->update(-1 * std::cos(t * kPiHalf) + 1); }

// Sine in and sine out reverse into each other.
Ptr<CCFiniteTimeAction> CCEaseSineIn::reverse() const { return CCEaseSineOut::actionWithAction(reversedInner().get()); }

OBJECT_DEFINE_CLASS(CCEaseSineOut, CCActionEase)

void CCEaseSineOut::update(ccTime t) { other_->update(std::sin(t * kPiHalf)); }

Ptr<CCFiniteTimeAction> CCEaseSineOut::reverse() const { return CCEaseSineIn::actionWithAction(reversedInner().get()); }

OBJECT_DEFINE_CLASS(CCEaseSineInOut, CCActionEase)

void CCEaseSineInOut::update(ccTime t) { other_->update(-0.5f * (std::cos(kPi * t) - 1)); }

// The sine in-out curve is symmetric, so it reverses into its own class.
Ptr<CCFiniteTimeAction> CCEaseSineInOut::reverse() const { return CCActionEase::reverse(); }

// ---------------------------------------------------------------------------
// Elastic eases

OBJECT_DEFINE_CLASS(CCEaseElastic, CCActionEase)

Ptr<CCEaseElastic> CCEaseElastic::actionWithAction(CCActionInterval* action, float period) {
  return wrapWithPeriod<CCEaseElastic>(action, period);
}

// The default period is 0.3.
bool CCEaseElastic::initWithAction(CCActionInterval* action) { return initWithAction(action, 0.3f); }

bool CCEaseElastic::initWithAction(CCActionInterval* action, float period) {
  if (!CCActionEase::initWithAction(action)) return false;
  period_ = period;
  return true;
}

Ptr<CCAction> CCEaseElastic::copy() const {
  Ptr<CCEaseElastic> copy = ccActionOfSameClass(*this);
  copy->initWithAction(ccCopyAction(other_.get()).get(), period_);
  return copy;
}

Ptr<CCFiniteTimeAction> CCEaseElastic::reverse() const {
  CCAssert(false, "Override me");
  return nullptr;
}

OBJECT_DEFINE_CLASS(CCEaseElasticIn, CCEaseElastic)

void CCEaseElasticIn::update(ccTime t) {
  float f;
  // The endpoints are pinned. Without this, t = 0 would give a small nonzero value, -2^-10 *
  // sin(...).
  if (t == 0 || t == 1) {
    f = t;
  } else {
    // The phase shift of a quarter period makes the sine -1 at u = 0, so f reaches 1 as t nears 1.
    const float s = period_ / 4;
    const float u = t - 1;
    f = -std::pow(2.0f, 10 * u) * std::sin((u - s) * kPi * 2 / period_);
  }
  other_->update(f);
}

Ptr<CCFiniteTimeAction> CCEaseElasticIn::reverse() const {
  return CCEaseElasticOut::actionWithAction(reversedInner().get(), period_);
}

OBJECT_DEFINE_CLASS(CCEaseElasticOut, CCEaseElastic)

void CCEaseElasticOut::update(ccTime t) {
  float f;
  if (t == 0 || t == 1) {
    f = t;
  } else {
    const float s = period_ / 4;
    // At t near 0 this gives 2^0 * sin(-pi/2) + 1 = 0. The 2^(-10t) factor then damps the swings
    // around 1.
    f = std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period_) + 1;
  }
  other_->update(f);
}

Ptr<CCFiniteTimeAction> CCEaseElasticOut::reverse() const {
  return CCEaseElasticIn::actionWithAction(reversedInner().get(), period_);
}

OBJECT_DEFINE_CLASS(CCEaseElasticInOut, CCEaseElastic)

void CCEaseElasticInOut::update(ccTime t) {
  float f;
  if (t == 0 || t == 1) {
    f = t;
  } else {
    float u = t * 2;
    // The 0.45 is written into period_, so later copy and reverse calls carry 0.45, not 0.
    if (period_ == 0) period_ = 0.3f * 1.5f;
    const float s = period_ / 4;
    u = u - 1;
    // u runs over -1 .. 1. The first half is the elastic-in curve halved, and the second half is
    // the elastic-out curve halved and lifted to finish at 1.
    if (u < 0) {
      f = -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * kPi * 2 / period_);
    } else {
      f = std::pow(2.0f, -10 * u) * std::sin((u - s) * kPi * 2 / period_) * 0.5f + 1;
    }
  }
  other_->update(f);
}

Ptr<CCFiniteTimeAction> CCEaseElasticInOut::reverse() const {
  // The curve is symmetric, so the reverse keeps the class and the period.
  return CCEaseElasticInOut::actionWithAction(reversedInner().get(), period_);
}

// ---------------------------------------------------------------------------
// Bounce eases

OBJECT_DEFINE_CLASS(CCEaseBounce, CCActionEase)

float CCEaseBounce::bounceTime(float t) const {
  // Thresholds compared in double, arithmetic in float.
  if (t < 1 / 2.75) {
    // 7.5625 equals 2.75 squared, so this arc reaches exactly 1 at t = 1/2.75. For example, t =
    // 0.2 gives 0.3025.
    return 7.5625f * t * t;
  }
  if (t < 2 / 2.75) {
    // Each later arc is moved to its centre and sits on a floor. At t = 1.5/2.75 this one gives
    // 0.75.
    t -= static_cast<float>(1.5 / 2.75);
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5 / 2.75) {
    t -= static_cast<float>(2.25 / 2.75);
    return 7.5625f * t * t + 0.9375f;
  }
  t -= static_cast<float>(2.625 / 2.75);
  // At t = 1 the shifted t is 0.125/2.75, and 7.5625 times its square is 0.015625, so the sum is
  // exactly 1.
  return 7.5625f * t * t + 0.984375f;
}

OBJECT_DEFINE_CLASS(CCEaseBounceIn, CCEaseBounce)

void CCEaseBounceIn::update(ccTime t) { other_->update(1 - bounceTime(1 - t)); }

// Bounce in and bounce out reverse into each other.
Ptr<CCFiniteTimeAction> CCEaseBounceIn::reverse() const {
  return CCEaseBounceOut::actionWithAction(reversedInner().get());
}

OBJECT_DEFINE_CLASS(CCEaseBounceOut, CCEaseBounce)

void CCEaseBounceOut::update(ccTime t) { other_->update(bounceTime(t)); }

Ptr<CCFiniteTimeAction> CCEaseBounceOut::reverse() const {
  return CCEaseBounceIn::actionWithAction(reversedInner().get());
}

OBJECT_DEFINE_CLASS(CCEaseBounceInOut, CCEaseBounce)

void CCEaseBounceInOut::update(ccTime t) {
  float f;
  // The first half is the mirrored bounce on doubled time, scaled into 0 .. 0.5, and the second
  // half is the bounce scaled into 0.5 .. 1. t = 0.25 gives bounceTime(0.5) = 0.765625, so f =
  // 0.1171875.
  if (t < 0.5) {
    t = t * 2;
    f = (1 - bounceTime(1 - t)) * 0.5f;
  } else {
    f = bounceTime(t * 2 - 1) * 0.5f + 0.5f;
  }
  other_->update(f);
}

Ptr<CCFiniteTimeAction> CCEaseBounceInOut::reverse() const { return CCActionEase::reverse(); }

// ---------------------------------------------------------------------------
// Back eases

OBJECT_DEFINE_CLASS(CCEaseBackIn, CCActionEase)

void CCEaseBackIn::update(ccTime t) {
  const float o = kBackOvershoot;
  // The value is negative while t < o / (o + 1), roughly 0.63. t = 0.5 gives about -0.0877, so the
  // wrapped action first moves backwards; t = 1 gives 1.
  other_->update(t * t * ((o + 1) * t - o));
}

Ptr<CCFiniteTimeAction> CCEaseBackIn::reverse() const { return CCEaseBackOut::actionWithAction(reversedInner().get()); }

OBJECT_DEFINE_CLASS(CCEaseBackOut, CCActionEase)

void CCEaseBackOut::update(ccTime t) {
  const float o = kBackOvershoot;
  const float u = t - 1;
  // t = 0 gives u = -1 and (-(o + 1) + o) + 1 = 0, and t = 1 gives 1. In between, the value
  // overshoots above 1 before settling.
  other_->update(u * u * ((o + 1) * u + o) + 1);
}

Ptr<CCFiniteTimeAction> CCEaseBackOut::reverse() const { return CCEaseBackIn::actionWithAction(reversedInner().get()); }

OBJECT_DEFINE_CLASS(CCEaseBackInOut, CCActionEase)

void CCEaseBackInOut::update(ccTime t) {
  // The first half is the back-in curve on doubled time, halved. The second half uses v = u - 2 so
  // that it ends at 1 when t = 1.
  const float o = kBackInOutOvershoot;
  const float u = t * 2;
  if (u < 1) {
    other_->update((u * u * ((o + 1) * u - o)) / 2);
  } else {
    const float v = u - 2;
    other_->update((v * v * ((o + 1) * v + o)) / 2 + 1);
  }
}

// The back in-out curve is symmetric, so it reverses into its own class.
Ptr<CCFiniteTimeAction> CCEaseBackInOut::reverse() const { return CCActionEase::reverse(); }
