/*
 * Grows a sprite's texture rectangle step by step through a scheduled per-frame update, then sends
 * a named callback to a target through the runtime's selector lookup. displayBar stores the
 * duration and the target and restarts the schedule. updateLength does the growth and the
 * hand-off, and unschedules itself before calling out.
 */
#include "CCSpriteBar.h"

#include <algorithm>
#include <cmath>

#include "CCTexture2D.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(CCSpriteBar, CCSprite, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "updateLength:", &CCSpriteBar::updateLength);
})

namespace {

constexpr const char* kUpdateSelector = "updateLength:";

// Without a texture the full width is 0, so the first update finds the bar full and fires the
// callback at once.
float fullWidthOf(const CCSprite* sprite) { return sprite->texture() ? sprite->texture()->contentSize().width : 0; }

}  // namespace

void CCSpriteBar::displayBar(float time, platform::Object* target, const std::string& selector) {
  // The negated comparison also rejects NaN, and isfinite rejects infinity; totalTime_ is later
  // used as a divisor in updateLength.
  if (!(time > 0) || !std::isfinite(time)) {
    platform::logLine(platform::format("CCSpriteBar#displayBar time = %g", double(time)));
    return;
  }
  totalTime_ = time;
  callbackTarget_ = target;
  callbackMethod_ = selector;
  setWidth(0);
  unschedule(kUpdateSelector);
  schedule(kUpdateSelector);
}

void CCSpriteBar::updateLength(ccTime dt) {
  float fullWidth = fullWidthOf(this);
  // Each step is proportional to the frame time, not to the time since start. Example: full width
  // 120, time 2 s and dt 0.5 give 30 per frame, so the bar is full after four frames. The last
  // step is clamped to 120, and a negative dt adds nothing.
  float width = std::min(textureRect().size.width + fullWidth / totalTime_ * std::max(dt, 0.0f), fullWidth);
  setWidth(width);
  if (width < fullWidth) return;
  unschedule(kUpdateSelector);
  // The target may release the bar from its callback.
  platform::Ptr<CCSpriteBar> keepAlive(this);
  if (!callbackTarget_) return;
  if (!callbackTarget_->respondsToSelector(callbackMethod_, platform::Purpose::Callback)) {
    platform::logLine("CCSpriteBar: the target does not answer " + callbackMethod_);
    return;
  }
  callbackTarget_->performSelector(callbackMethod_, platform::Purpose::Callback,
                                   {static_cast<platform::Object*>(this)});
}

void CCSpriteBar::setWidth(float width) {
  CGRect rect = textureRect();
  rect.size.width = width;
  setTextureRect(rect);
}
