#pragma once
// The display link: a callback at every display refresh (1/60 s) or every
// n-th refresh, with the refresh's timestamp. Links run on the main thread's
// run loop: the window back-end refreshes from its own frame limiter (a
// virtual display has no vertical blank), the headless back-end and tests call
// DisplayLink::refreshAll with a clock they advance themselves.

#include <functional>
#include <vector>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

namespace platform {

class DisplayLink : public Object {
 public:
  OBJECT_DECLARE_CLASS(DisplayLink)
  using Callback = std::function<void(DisplayLink& link)>;

  // Refreshes per second of the display.
  static constexpr double kRefreshRate = 60.0;

  // A new link, not yet added to the run loop.
  static Ptr<DisplayLink> displayLinkWithCallback(Callback callback);

  // Call the callback every `interval`-th refresh (1 = every refresh; values
  // below 1 become 1).
  void setFrameInterval(int interval) { frameInterval_ = interval < 1 ? 1 : interval; }
  int frameInterval() const { return frameInterval_; }
  // Timestamp in seconds of the refresh that called the callback last (0
  // before the first call).
  double timestamp() const { return timestamp_; }
  // Time between two refreshes of the display.
  double duration() const { return 1.0 / kRefreshRate; }
  // Whether the frame of that refresh is drawn: a headless run may move the
  // game on at refreshes whose frames nobody sees without drawing them
  // (RunOptions::drawEvery). True before the first call.
  bool drawsFrame() const { return drawsFrame_; }

  // Starts calling the callback; the run loop keeps the link until invalidated.
  void addToRunLoop();
  // Stops for good: the callback is never called again and the run loop lets
  // the link go. Safe inside the callback.
  void invalidate();
  bool isScheduled() const { return scheduled_; }

  // One display refresh at `timestamp` for every scheduled link, in the order
  // they were added. Links added or invalidated by a callback take effect from
  // the next refresh on. Main thread only.
  static void refreshAll(double timestamp, bool drawsFrame = true);
  // Number of scheduled links.
  static size_t scheduledCount();
  // Invalidates every scheduled link (the application's run is over).
  static void invalidateAll();

 private:
  void refresh(double timestamp, bool drawsFrame);

  Callback callback_;
  int frameInterval_ = 1;
  int refreshesUntilCall_ = 0;
  double timestamp_ = 0;
  bool drawsFrame_ = true;
  bool scheduled_ = false;
};

}  // namespace platform
