#include "platform/DisplayLink.h"

#include <algorithm>

namespace platform {

OBJECT_DEFINE_CLASS(DisplayLink, Object)

namespace {

// The main run loop's links, and the copy a refresh walks (reused so that a
// refresh allocates nothing).
struct RunLoopLinks {
  std::vector<Ptr<DisplayLink>> scheduled;
  std::vector<Ptr<DisplayLink>> walking;
};

RunLoopLinks& links() {
  static RunLoopLinks instance;
  return instance;
}

}  // namespace

Ptr<DisplayLink> DisplayLink::displayLinkWithCallback(Callback callback) {
  Ptr<DisplayLink> link = makeObject<DisplayLink>();
  link->callback_ = std::move(callback);
  return link;
}

void DisplayLink::addToRunLoop() {
  if (scheduled_) return;
  scheduled_ = true;
  refreshesUntilCall_ = 0;  // the first refresh after adding calls back
  links().scheduled.push_back(Ptr<DisplayLink>(this));
}

void DisplayLink::invalidate() {
  if (!scheduled_) return;
  scheduled_ = false;
  auto& list = links().scheduled;
  list.erase(std::remove(list.begin(), list.end(), Ptr<DisplayLink>(this)), list.end());
}

void DisplayLink::refresh(double timestamp, bool drawsFrame) {
  if (!scheduled_) return;
  if (refreshesUntilCall_ > 0) {
    --refreshesUntilCall_;
    return;
  }
  refreshesUntilCall_ = frameInterval_ - 1;
  timestamp_ = timestamp;
  drawsFrame_ = drawsFrame;
  if (callback_) callback_(*this);
}

void DisplayLink::refreshAll(double timestamp, bool drawsFrame) {
  RunLoopLinks& all = links();
  // A callback may add, invalidate or release links; walk a copy that keeps
  // each one alive until its turn is over. A nested refresh (a callback that
  // refreshes) gets a copy of its own.
  if (!all.walking.empty()) {
    std::vector<Ptr<DisplayLink>> nested = all.scheduled;
    for (const Ptr<DisplayLink>& link : nested) link->refresh(timestamp, drawsFrame);
    return;
  }
  all.walking.assign(all.scheduled.begin(), all.scheduled.end());
  struct ClearOnExit {  // also when a callback throws
    std::vector<Ptr<DisplayLink>>& walking;
    ~ClearOnExit() { walking.clear(); }
  } clear{all.walking};
  for (size_t i = 0; i < all.walking.size(); ++i) all.walking[i]->refresh(timestamp, drawsFrame);
}

size_t DisplayLink::scheduledCount() { return links().scheduled.size(); }

void DisplayLink::invalidateAll() {
  std::vector<Ptr<DisplayLink>> all;
  all.swap(links().scheduled);
  for (const Ptr<DisplayLink>& link : all) link->scheduled_ = false;
}

}  // namespace platform
