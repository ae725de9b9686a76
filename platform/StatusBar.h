#pragma once
// The status bar above the app: the desktop has none, so its frame is empty.

#include "platform/UIView.h"

namespace platform {

inline Rect statusBarFrame() { return {0, 0, 0, 0}; }

}  // namespace platform
