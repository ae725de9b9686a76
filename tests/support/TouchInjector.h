#pragma once
// Puts touches into a touch receiver (the engine's GL view, the touch
// dispatcher, or a test's own receiver) as the phone would deliver them: one
// Touch object per finger from began to ended, locations in points with y from
// the top of the screen.

#include "platform/Touch.h"

namespace testsupport {

class TouchInjector {
 public:
  // The receiver is not owned.
  explicit TouchInjector(platform::TouchReceiver* receiver) { tracker_.setReceiver(receiver); }

  platform::Ptr<platform::Touch> began(float x, float y, int finger = 0) {
    return tracker_.began(finger, {x, y}, now_);
  }
  platform::Ptr<platform::Touch> moved(float x, float y, int finger = 0) {
    return tracker_.moved(finger, {x, y}, now_);
  }
  platform::Ptr<platform::Touch> ended(float x, float y, int finger = 0) {
    return tracker_.ended(finger, {x, y}, now_);
  }
  platform::Ptr<platform::Touch> cancelled(int finger = 0) { return tracker_.cancelled(finger, now_); }
  // Began and ended at the same place.
  platform::Ptr<platform::Touch> tap(float x, float y, int finger = 0);

  // Moves the touch clock on (timestamps and multiple-tap detection).
  void advance(double seconds) { now_ += seconds; }
  double now() const { return now_; }
  platform::TouchTracker& tracker() { return tracker_; }

 private:
  platform::TouchTracker tracker_;
  double now_ = 0;
};

}  // namespace testsupport
