/*
 * Keeps one function-local shared accelerometer and forwards each injected sample to its delegate,
 * dropping the sample when no delegate is set.
 */
#include "platform/Accelerometer.h"

namespace platform {

Accelerometer* Accelerometer::sharedAccelerometer() {
  static Accelerometer shared;
  return &shared;
}

void Accelerometer::inject(const Acceleration& acceleration) {
  if (delegate_) delegate_->accelerometer(this, acceleration);
}

}  // namespace platform
