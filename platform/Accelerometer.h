#pragma once
// The device's accelerometer, as the layers receive it.

namespace platform {

// One accelerometer sample, in g along the device's axes.
struct Acceleration {
  double x = 0, y = 0, z = 0;
  double timestamp = 0;
};

class Accelerometer;

class AccelerometerDelegate {
 public:
  virtual ~AccelerometerDelegate() = default;
  virtual void accelerometer(Accelerometer* accelerometer, const Acceleration& acceleration) {
    (void)accelerometer;
    (void)acceleration;
  }
};

// The device's shared accelerometer. The desktop has none: it delivers a
// sample only when a test injects one.
class Accelerometer {
 public:
  static Accelerometer* sharedAccelerometer();

  AccelerometerDelegate* delegate() const { return delegate_; }
  // Not owned; null stops delivery.
  void setDelegate(AccelerometerDelegate* delegate) { delegate_ = delegate; }
  // Hands a sample to the delegate, as the hardware would (tests only).
  void inject(const Acceleration& acceleration);

 private:
  AccelerometerDelegate* delegate_ = nullptr;  // not owned
};

}  // namespace platform
