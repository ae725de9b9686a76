/*
 * Implements the generic float modifier that the typed subclasses build on. init stores the
 * target, the two end values and a CDFloatInterpolator, and modify maps progress onto the target
 * through the virtual hooks. The base hooks do nothing, so only a subclass has any effect.
 */
#include "CDPropertyModifier.h"

#include "CDConfig.h"

OBJECT_DEFINE_CLASS(CDPropertyModifier, platform::Object)

bool CDPropertyModifier::init(platform::Object* target, int interpolationType, float startVal, float endVal) {
  const platform::ClassInfo& allowed = _allowableType();
  // The check compares class identity exactly, so a subclass of the allowable type, or a null
  // target, is logged too. init still stores it and returns true.
  if (!target || target->classInfo() != &allowed) {
    CDLOG("Vesprel::CDPropertyModifier target is not of type %s", allowed.name().c_str());
  }
  target_ = target;
  startValue_ = startVal;
  endValue_ = endVal;
  // The interpolator keeps its own copy of the ends; setStartValue and setEndValue below update
  // both copies.
  interpolator_ = platform::makeObject<CDFloatInterpolator>(interpolationType, startVal, endVal);
  stopTargetWhenComplete_ = false;
  return true;
}

void CDPropertyModifier::modify(float t) {
  // From t = 1 on, the exact end value is written, whatever the curve's last value, so a finished
  // fade always lands on endValue.
  if (t < 1.0f) {
    // Without an interpolator every t below 1 holds the start value.
    _setTargetProperty(interpolator_ ? interpolator_->interpolate(t) : startValue_);
  } else {
    _setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) _stopTarget();
  }
}

void CDPropertyModifier::setStartValue(float value) {
  startValue_ = value;
  if (interpolator_) interpolator_->setStart(value);
}

void CDPropertyModifier::setEndValue(float value) {
  endValue_ = value;
  if (interpolator_) interpolator_->setEnd(value);
}

int CDPropertyModifier::interpolationType() const {
  // With no interpolator this reports linear, and setInterpolationType below changes nothing.
  return interpolator_ ? interpolator_->interpolationType() : kCDInterpolationLinear;
}

void CDPropertyModifier::setInterpolationType(int type) {
  if (interpolator_) interpolator_->setInterpolationType(type);
}

// The base hooks write nothing, read 0 and stop nothing.
void CDPropertyModifier::_setTargetProperty(float) {}
float CDPropertyModifier::_getTargetProperty() { return 0.0f; }
void CDPropertyModifier::_stopTarget() {}
const platform::ClassInfo& CDPropertyModifier::_allowableType() const { return platform::Object::staticClass(); }
