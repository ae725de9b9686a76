#pragma once
// Touches as the phone reports them: one Touch object per finger for the life
// of the touch (its identity is the object), delivered in sets per phase to a
// TouchReceiver (the engine's GL view). Locations are in points with y
// measured from the top of the screen.
//
// TouchTracker turns finger-down/move/up reports of a back-end (SDL mouse or
// fingers, injected test touches, a replayed touch file) into those objects.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

namespace platform {

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
const char* touchPhaseName(TouchPhase phase);

class Touch : public Object {
 public:
  OBJECT_DECLARE_CLASS(Touch)

  TouchPhase phase() const { return phase_; }
  // Where the finger is, in points from the top-left corner of the view.
  Point locationInView() const { return location_; }
  // Where it was at the previous event of this touch.
  Point previousLocationInView() const { return previous_; }
  // Seconds on the application clock of the last change.
  double timestamp() const { return timestamp_; }
  // 1 for a single tap, 2 for the second tap of a double tap, ...
  int tapCount() const { return tapCount_; }
  // The back-end's finger number (stable for the life of the touch).
  int64_t finger() const { return finger_; }

  std::string description() const override;

 private:
  friend class TouchTracker;
  TouchPhase phase_ = TouchPhase::Began;
  Point location_;
  Point previous_;
  double timestamp_ = 0;
  int tapCount_ = 1;
  int64_t finger_ = 0;
};

using TouchSet = std::vector<Ptr<Touch>>;

// The event a touch set arrives with.
struct TouchEvent {
  double timestamp = 0;
  // Every touch on the screen, those of this phase and the stationary ones.
  const TouchSet* allTouches = nullptr;
};

// Implemented by the engine's GL view. Called on the main thread.
class TouchReceiver {
 public:
  virtual ~TouchReceiver() = default;
  virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event) = 0;
  virtual void touchesMoved(const TouchSet& touches, const TouchEvent& event) = 0;
  virtual void touchesEnded(const TouchSet& touches, const TouchEvent& event) = 0;
  virtual void touchesCancelled(const TouchSet& touches, const TouchEvent& event) = 0;
};

// Keeps the touches that are down and delivers each change to the receiver.
// A report that does not fit (a move of a finger that is not down, a second
// down of the same finger) is logged and dropped.
class TouchTracker {
 public:
  // Not owned; null drops the touches (they are still tracked).
  void setReceiver(TouchReceiver* receiver) { receiver_ = receiver; }
  TouchReceiver* receiver() const { return receiver_; }

  // Each returns the touch delivered, or null when the report was dropped.
  Ptr<Touch> began(int64_t finger, Point location, double timestamp);
  Ptr<Touch> moved(int64_t finger, Point location, double timestamp);
  Ptr<Touch> ended(int64_t finger, Point location, double timestamp);
  Ptr<Touch> cancelled(int64_t finger, double timestamp);
  // Cancels every touch that is down (the app lost the screen).
  void cancelAll(double timestamp);
  // Dispatches by phase (Began, Moved, Ended, Cancelled).
  Ptr<Touch> report(TouchPhase phase, int64_t finger, Point location, double timestamp);

  size_t activeCount() const { return active_.size(); }

  // Taps closer than this in time and distance count as one multiple tap.
  static constexpr double kMultiTapInterval = 0.35;
  static constexpr float kMultiTapDistance = 20.0f;

 private:
  Ptr<Touch> find(int64_t finger) const;
  void deliver(TouchPhase phase, const Ptr<Touch>& touch, double timestamp);
  void remove(const Ptr<Touch>& touch);

  TouchReceiver* receiver_ = nullptr;  // not owned
  TouchSet active_;
  TouchSet one_;  // the single-touch set handed to the receiver, reused
  TouchSet all_;  // allTouches of the event, reused
  double lastTapEnd_ = -1;
  Point lastTapLocation_;
  int lastTapCount_ = 0;
};

// One line of a touch file.
struct TimedTouch {
  double time = 0;  // seconds from the start of the run
  TouchPhase phase = TouchPhase::Began;
  Point location;  // points, y from the top
  int finger = 0;
  bool operator==(const TimedTouch&) const = default;
};

// Touch files replay touches into a running game (`Quorvin --touches FILE`).
// One event a line: "time phase x y [finger]", time in seconds from the start
// of the run (not decreasing from line to line), phase one of began, moved,
// ended, cancelled, x and y in points from the top-left corner, finger an
// optional number 0-9 (default 0). Blank lines and lines starting with '#' are
// skipped. Example: "0.50 began 160 240". A malformed line refuses the whole
// file with a log line naming it.
std::optional<std::vector<TimedTouch>> parseTouchScript(const std::string& text, const std::string& sourceName);
std::optional<std::vector<TimedTouch>> readTouchFile(const std::string& path);

}  // namespace platform
