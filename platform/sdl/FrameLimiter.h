#pragma once
// Paces display refreshes at a fixed rate on a steady clock, since a virtual
// display has no vertical blank and SDL's swap interval is not reliable there.
// A late refresh does not cause a burst of catch-up refreshes: when more than
// one period behind, the schedule restarts from now.

namespace platform::sdl {

class FrameLimiter {
 public:
  explicit FrameLimiter(double period) : period_(period) {}

  void start(double now) { next_ = now; }
  // True when a refresh is due at `now`; it then schedules the next one.
  bool due(double now) {
    if (now < next_) return false;
    next_ += period_;
    if (next_ <= now) next_ = now + period_;
    return true;
  }
  // Seconds until the next refresh (0 when due).
  double wait(double now) const { return now < next_ ? next_ - now : 0; }
  double period() const { return period_; }

 private:
  double period_;
  double next_ = 0;
};

}  // namespace platform::sdl
