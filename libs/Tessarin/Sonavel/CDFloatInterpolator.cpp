/*
 * Maps t onto start..end through a linear, smoothstep or base-2 exponential curve. Any t at or
 * above 1 yields end exactly.
 */
#include "CDFloatInterpolator.h"

#include <cmath>

OBJECT_DEFINE_CLASS(CDFloatInterpolator, platform::Object)

float CDFloatInterpolator::interpolate(float t) const {
  if (t >= 1.0f) return end_;
  switch (type_) {
    case kCDInterpolationLinear:
      return start_ + (end_ - start_) * t;
    case kCDInterpolationSmoothStep: {
      // The cubic 3t² - 2t³ is computed in double. For example, t = 0.5 gives 0.5, which is the
      // midpoint.
      float p = static_cast<float>(static_cast<double>(t) * t * (3.0 - 2.0 * t));
      return start_ + (end_ - start_) * p;
    }
    case kCDInterpolationExponential: {
      float p;
      if (end_ > start_) {
        // For example, with start 0, end 1 and t = 0.5, the result is 2^-5 - 0.001 = 0.03025. The
        // t = 0 case is pinned to exactly start.
        p = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;  // rising
      } else {
        p = 1.0f - std::pow(2.0f, -10.0f * t);  // falling
      }
      return start_ + (end_ - start_) * p;
    }
    default:
      return 0.0f;
  }
}
