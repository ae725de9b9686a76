/*
 * Turns a back-end's finger-down, move, up and cancel reports into Touch objects, one per finger,
 * and passes each change to the receiver. Each touch that is down stays in active_ from began
 * until ended or cancelled, so moves and ends only find a finger after its began. Every delivery
 * hands over a one-touch set plus an event listing all touches, and the fingers that did not
 * change are marked stationary. The tap count chains from the last ended tap. The rest parses
 * touch-file text into TimedTouch lines and refuses the whole file at the first bad line.
 */
#include "platform/Touch.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace platform {

OBJECT_DEFINE_CLASS(Touch, Object)

const char* touchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Cancelled:
      return "cancelled";
  }
  // Reached only for a value outside the enum's five phases.
  return "?";
}

std::string Touch::description() const {
  return format("<Touch = %p | finger %lld %s at (%.1f, %.1f), taps %d>", static_cast<const void*>(this),
                static_cast<long long>(finger_), touchPhaseName(phase_), location_.x, location_.y, tapCount_);
}

// A linear scan; a finger is in active_ at most once because began refuses a second down of it.
Ptr<Touch> TouchTracker::find(int64_t finger) const {
  for (const Ptr<Touch>& touch : active_) {
    if (touch->finger_ == finger) return touch;
  }
  return nullptr;
}

void TouchTracker::remove(const Ptr<Touch>& touch) {
  for (auto it = active_.begin(); it != active_.end(); ++it) {
    if (*it == touch) {
      active_.erase(it);
      return;
    }
  }
}

// The phase and timestamp are set even with no receiver, so the touches stay tracked while nothing
// listens.
void TouchTracker::deliver(TouchPhase phase, const Ptr<Touch>& touch, double timestamp) {
  // The other fingers did not move in this event.
  for (const Ptr<Touch>& other : active_) {
    if (other != touch && other->phase_ != TouchPhase::Ended && other->phase_ != TouchPhase::Cancelled) {
      other->phase_ = TouchPhase::Stationary;
    }
  }
  touch->phase_ = phase;
  touch->timestamp_ = timestamp;
  if (!receiver_) return;
  one_.assign(1, touch);
  all_ = active_;
  // ended and cancelled take the touch out of active_ before they call this, so it is added back
  // here; otherwise allTouches would leave out the very touch that is ending.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    bool listed = false;
    for (const Ptr<Touch>& t : all_) listed = listed || t == touch;
    if (!listed) all_.push_back(touch);
  }
  TouchEvent event{timestamp, &all_};
  switch (phase) {
    case TouchPhase::Began:
      receiver_->touchesBegan(one_, event);
      break;
    case TouchPhase::Moved:
      receiver_->touchesMoved(one_, event);
      break;
    case TouchPhase::Ended:
      receiver_->touchesEnded(one_, event);
      break;
    case TouchPhase::Cancelled:
      receiver_->touchesCancelled(one_, event);
      break;
    case TouchPhase::Stationary:
      break;
  }
  // one_ and all_ are reused for every delivery and emptied here, so a receiver that wants the
  // sets after its call returns must copy them.
  one_.clear();
  all_.clear();
}

Ptr<Touch> TouchTracker::began(int64_t finger, Point location, double timestamp) {
  if (find(finger)) {
    logLine(
        format("Touch: finger %lld is already down; dropping the second touch-down", static_cast<long long>(finger)));
    return nullptr;
  }
  Ptr<Touch> touch = makeObject<Touch>();
  touch->finger_ = finger;
  touch->location_ = touch->previous_ = location;
  // Example: a tap with count 1 ended at 1.00 s at (100, 100), and a down comes at 1.30 s at (110,
  // 105). That is 0.30 s ≤ 0.35 s and about 11.2 points ≤ 20, so its count is 2. A down at 1.40 s
  // would start again at 1. lastTapCount_ is 0 at the start and after a cancel, so then nothing
  // chains.
  const bool sameTap =
      lastTapCount_ > 0 && timestamp - lastTapEnd_ <= kMultiTapInterval &&
      std::hypot(location.x - lastTapLocation_.x, location.y - lastTapLocation_.y) <= kMultiTapDistance;
  touch->tapCount_ = sameTap ? lastTapCount_ + 1 : 1;
  active_.push_back(touch);
  deliver(TouchPhase::Began, touch, timestamp);
  return touch;
}

Ptr<Touch> TouchTracker::moved(int64_t finger, Point location, double timestamp) {
  Ptr<Touch> touch = find(finger);
  if (!touch) {
    logLine(format("Touch: move of finger %lld, which is not down; dropped", static_cast<long long>(finger)));
    return nullptr;
  }
  touch->previous_ = touch->location_;
  touch->location_ = location;
  deliver(TouchPhase::Moved, touch, timestamp);
  return touch;
}

Ptr<Touch> TouchTracker::ended(int64_t finger, Point location, double timestamp) {
  Ptr<Touch> touch = find(finger);
  if (!touch) {
    logLine(format("Touch: end of finger %lld, which is not down; dropped", static_cast<long long>(finger)));
    return nullptr;
  }
  touch->previous_ = touch->location_;
  touch->location_ = location;
  remove(touch);
  // The record of the last tap is taken from this touch, so a quick down near it gets this touch's
  // count plus one.
  lastTapEnd_ = timestamp;
  lastTapLocation_ = location;
  lastTapCount_ = touch->tapCount_;
  deliver(TouchPhase::Ended, touch, timestamp);
  return touch;
}

Ptr<Touch> TouchTracker::cancelled(int64_t finger, double timestamp) {
  Ptr<Touch> touch = find(finger);
  if (!touch) {
    logLine(format("Touch: cancel of finger %lld, which is not down; dropped", static_cast<long long>(finger)));
    return nullptr;
  }
  remove(touch);
  // A cancelled touch breaks any multiple tap, so the next down counts from 1.
  lastTapCount_ = 0;
  deliver(TouchPhase::Cancelled, touch, timestamp);
  return touch;
}

void TouchTracker::cancelAll(double timestamp) {
  while (!active_.empty()) cancelled(active_.front()->finger_, timestamp);
}

Ptr<Touch> TouchTracker::report(TouchPhase phase, int64_t finger, Point location, double timestamp) {
  switch (phase) {
    case TouchPhase::Began:
      return began(finger, location, timestamp);
    case TouchPhase::Moved:
      return moved(finger, location, timestamp);
    case TouchPhase::Ended:
      return ended(finger, location, timestamp);
    case TouchPhase::Cancelled:
      return cancelled(finger, timestamp);
    case TouchPhase::Stationary:
      // Stationary is only set by deliver and is never reported from outside, so it is ignored
      // without a log line.
      return nullptr;
  }
  return nullptr;
}

namespace {

// The whole word must be a finite number: "1.5x" fails because ptr stops before end, and "inf" or
// "nan" fail the isfinite check.
bool parseNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::optional<TouchPhase> parsePhase(const std::string& text) {
  // Stationary is left out, so a touch file cannot name it.
  for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
    if (text == touchPhaseName(phase)) return phase;
  }
  return std::nullopt;
}

// Largest coordinate accepted, far beyond any screen.
constexpr double kMaxCoordinate = 100000;

}  // namespace

std::optional<std::vector<TimedTouch>> parseTouchScript(const std::string& text, const std::string& sourceName) {
  std::vector<TimedTouch> touches;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Logs the file name, the 1-based line number and the line itself. Its nullopt converts to the
  // function's optional return.
  auto refuse = [&](const char* why) {
    logLine(format("Touch file %s, line %d: %s: \"%s\"", sourceName.c_str(), number, why, line.c_str()));
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    ++number;
    // Strips the carriage return of a CRLF file before the line is split.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // words[0] cannot be empty, since >> yields only non-empty words. A line counts as a comment
    // only when its first word starts with '#'.
    if (words.empty() || words[0][0] == '#') continue;
    if (words.size() != 4 && words.size() != 5) return refuse("expected \"time phase x y [finger]\"");
    TimedTouch touch;
    double x = 0, y = 0, finger = 0;
    if (!parseNumber(words[0], touch.time) || touch.time < 0) return refuse("bad time");
    // Equal times are accepted, so several events may share one instant.
    if (!touches.empty() && touch.time < touches.back().time) return refuse("time goes backwards");
    std::optional<TouchPhase> phase = parsePhase(words[1]);
    if (!phase) return refuse("unknown phase (began, moved, ended or cancelled)");
    touch.phase = *phase;
    if (!parseNumber(words[2], x) || !parseNumber(words[3], y) || x < 0 || y < 0 || x > kMaxCoordinate ||
        y > kMaxCoordinate) {
      return refuse("bad location");
    }
    // A finger must be a whole number, so "2.5" is refused. With only four words it stays 0.
    if (words.size() == 5 && (!parseNumber(words[4], finger) || finger < 0 || finger > 9 || finger != int(finger))) {
      return refuse("bad finger (0-9)");
    }
    touch.location = {float(x), float(y)};
    touch.finger = int(finger);
    touches.push_back(touch);
  }
  return touches;
}

std::optional<std::vector<TimedTouch>> readTouchFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    logLine(format("Touch file %s: cannot open it", path.c_str()));
    return std::nullopt;
  }
  // A replay is a few hundred lines; refuse anything absurd before reading it.
  constexpr std::streamoff kMaxSize = 16 << 20;
  file.seekg(0, std::ios::end);
  if (file.tellg() > kMaxSize) {
    logLine(format("Touch file %s: larger than %lld bytes; refused", path.c_str(), static_cast<long long>(kMaxSize)));
    return std::nullopt;
  }
  file.seekg(0, std::ios::beg);
  std::ostringstream text;
  text << file.rdbuf();
  // The path becomes the source name in any refusal log line.
  return parseTouchScript(text.str(), path);
}

}  // namespace platform
