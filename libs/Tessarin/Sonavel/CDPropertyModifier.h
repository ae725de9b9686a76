#pragma once
// Drives one float property of a target along an interpolated curve; the
// caller calls modify() with the progress from 0 to 1. The subclasses name the
// property: the gain, pan or pitch of a sound source, the engine's master gain
// (and, with the music channel, its volume).

#include "CDFloatInterpolator.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CDPropertyModifier : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CDPropertyModifier)

  // Stores (and retains) the target and the curve. A target whose class is
  // not exactly the subclass's allowable type is logged; the modifier is
  // built all the same but leaves such a target alone.
  bool init(platform::Object* target, int interpolationType, float startVal, float endVal);

  template <class T>
  static platform::Ptr<T> create(platform::Object* target, int interpolationType, float startVal, float endVal) {
    auto modifier = platform::makeObject<T>();
    modifier->init(target, interpolationType, startVal, endVal);
    return modifier;
  }

  // Below 1: the interpolated value; from 1 on: the end value, then the target
  // is stopped when stopTargetWhenComplete is set.
  void modify(float t);

  float startValue() const { return startValue_; }
  void setStartValue(float value);
  float endValue() const { return endValue_; }
  void setEndValue(float value);
  int interpolationType() const;
  void setInterpolationType(int type);
  bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
  void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }
  platform::Object* target() const { return target_.get(); }

  // The hooks a subclass overrides.
  virtual void _setTargetProperty(float value);
  virtual float _getTargetProperty();
  virtual void _stopTarget();
  virtual const platform::ClassInfo& _allowableType() const;

 protected:
  // The target when it has the allowable type, else null.
  template <class T>
  T* typedTarget() const {
    return dynamic_cast<T*>(target_.get());
  }

 private:
  platform::Ptr<CDFloatInterpolator> interpolator_;
  float startValue_ = 0.0f;
  float endValue_ = 0.0f;
  platform::Ptr<platform::Object> target_;
  bool stopTargetWhenComplete_ = false;
};
