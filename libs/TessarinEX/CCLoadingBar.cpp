/*
 * Turns a sprite in whole steps: onEnter schedules updateBar every frame and onExit unschedules
 * it, and updateBar adds the frame time and rotates to the leaf that the phase in the cycle points
 * to. Until setBarDisplayCycle stores a positive cycle and a leaf count, updateBar only
 * accumulates time.
 */
#include "CCLoadingBar.h"

#include <cmath>

#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCLoadingBar, CCSprite, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "updateBar:", &CCLoadingBar::updateBar);
})

platform::Ptr<CCLoadingBar> CCLoadingBar::spriteWithFile(const std::string& filename) {
  auto bar = platform::makeObject<CCLoadingBar>();
  return bar->initWithFile(filename) ? bar : nullptr;
}

platform::Ptr<CCLoadingBar> CCLoadingBar::spriteWithTexture(CCTexture2D* texture) {
  auto bar = platform::makeObject<CCLoadingBar>();
  return bar->initWithTexture(texture) ? bar : nullptr;
}

void CCLoadingBar::updateBar(ccTime dt) {
  elaspeTime_ += dt;
  // With a cycle of 1 s, 8 leaves and 2.3 s elapsed, the phase is 0.3, so leaf = 2.4, step = 2,
  // and the rotation is 2 × 45 = 90 degrees.
  if (!(barDisplayCycle_ > 0) || barLeafCount_ < 1) return;
  const double phase = std::fmod(double(elaspeTime_), double(barDisplayCycle_));
  // Truncated toward 0; a phase that is NaN (an infinite time) or negative
  // (time run backwards) stays on the first leaf.
  const double leaf = phase / double(barDisplayCycle_) * double(barLeafCount_);
  // Capping at leaves - 1 keeps the step in range if rounding brings the phase ratio up to 1.
  const int step = leaf > 0 ? int(std::min(leaf, double(barLeafCount_ - 1))) : 0;
  setRotation(float(step * (360 / barLeafCount_)));
}

void CCLoadingBar::setBarDisplayCycle(float cycle, int leafCount) {
  CCAssert(cycle > 0 && leafCount >= 1, "CCLoadingBar#setBarDisplayCycle param error");
  barDisplayCycle_ = cycle;
  barLeafCount_ = leafCount;
}

void CCLoadingBar::setBarSize(float size) {
  // A spinner without an image has nothing to scale.
  const CGSize content = contentSize();
  // Each axis is scaled on its own, so a non-square image is stretched to a square.
  if (content.width > 0) setScaleX(size / content.width);
  if (content.height > 0) setScaleY(size / content.height);
}

void CCLoadingBar::onEnter() {
  schedule("updateBar:");
  CCSprite::onEnter();
}

void CCLoadingBar::onExit() {
  unschedule("updateBar:");
  CCSprite::onExit();
}
