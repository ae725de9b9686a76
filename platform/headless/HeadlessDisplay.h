#pragma once
// The headless display: nothing refreshes by itself; code advances it.

#include "platform/DisplayLink.h"

namespace platform::headless {

// One display refresh at `timestamp` seconds: every scheduled display link
// runs (those whose frame interval is due). Main thread only.
inline void tick(double timestamp) { DisplayLink::refreshAll(timestamp); }

}  // namespace platform::headless
