#pragma once
// A value that runs from `start` to `end` as a parameter goes from 0 to 1.

#include "platform/ClassInfo.h"
#include "platform/Object.h"

enum : int { kCDInterpolationLinear = 0, kCDInterpolationSmoothStep = 1, kCDInterpolationExponential = 2 };

class CDFloatInterpolator : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CDFloatInterpolator)

  CDFloatInterpolator() = default;
  CDFloatInterpolator(int type, float startVal, float endVal) : start_(startVal), end_(endVal), type_(type) {}

  // The end value from t = 1 on; 0 below it for an unknown type.
  float interpolate(float t) const;

  float start() const { return start_; }
  void setStart(float value) { start_ = value; }
  float end() const { return end_; }
  void setEnd(float value) { end_ = value; }
  int interpolationType() const { return type_; }
  void setInterpolationType(int type) { type_ = type; }

 private:
  float start_ = 0.0f;
  float end_ = 0.0f;
  int type_ = kCDInterpolationLinear;
};
