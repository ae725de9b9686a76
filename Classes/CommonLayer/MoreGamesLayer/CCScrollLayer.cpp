/*
 * Lays out the pages once in initWithLayers and then moves the whole layer, never the pages.
 * ccTouchBegan records where the finger started and clears the drag flag. ccTouchMoved follows the
 * finger from baseHeight_, clamped between 0 and moveHeight_. ccTouchEnded picks a rest position,
 * and settleAt stores it in baseHeight_ as the origin of the next drag. moveHeight_ stays 0 until
 * the owner calls setMoveHeight, and until then every drag clamps to 0.
 */
#include "CCScrollLayer.h"

#include <cmath>
#include <limits>

#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCMenuItem.h"
#include "Platforms/CCTouchDispatcher.h"
#include "platform/Assert.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(CCScrollLayer, CCLayer)

platform::Ptr<CCScrollLayer> CCScrollLayer::nodeWithLayers(CCArray* layers, float layerHeight, float heightOffset,
                                                           float startHeight, CCArray* buttons) {
  platform::Ptr<CCScrollLayer> layer = platform::Ptr<CCScrollLayer>::adopt(new CCScrollLayer());
  const float screenHeight = CCDirector::sharedDirector()->winSize().height;
  // The window height is read once here; later changes of window size are not followed.
  if (!layer->initWithLayers(layers, layerHeight, heightOffset, startHeight, buttons, screenHeight)) return nullptr;
  return layer;
}

bool CCScrollLayer::initWithLayers(CCArray* layers, float layerHeight, float heightOffset, float startHeight,
                                   CCArray* buttons, float screenHeight) {
  if (!CCLayer::init()) return false;
  PLATFORM_ASSERT(layers != nullptr && layers->count() > 0,
                  "CCScrollLayer#initWithLayers:widthOffset: you must provide at least one layer!");
  setIsTouchEnabled(true);
  showPagesIndicator_ = false;
  // The step is negative, so the pages stack downward: a layerHeight of 200 gives -200.
  scrollHeight_ = -layerHeight;
  screenHeight_ = screenHeight;
  delegate_ = buttons;
  int index = 0;
  for (platform::Object* object : *layers) {
    auto* page = dynamic_cast<CCNode*>(object);
    PLATFORM_ASSERT(page != nullptr, "CCScrollLayer#initWithLayers: a page is not a node");
    page->setAnchorPoint(CGPointMake(0, 0));
    // Page 0 sits at 0 and page 1 directly below it at -heightOffset; each later page is 200 lower
    // for a layerHeight of 200, so page 2 sits at -200 - heightOffset.
    const float y = index == 0 ? 0 : static_cast<float>(index - 1) * scrollHeight_ - heightOffset;
    page->setPosition(CGPointMake(0, y));
    addChild(page);
    ++index;
  }
  // With a 480 window, startHeight 400 gives a rest of 80, and -1 gives 30% of the window, 144.
  startHeight_ = startHeight > -1 ? screenHeight_ - startHeight : screenHeight_ * 3 / 10;
  baseHeight_ = startHeight_;
  setPosition(CGPointMake(0, startHeight_));
  return true;
}

void CCScrollLayer::registerWithTouchDispatcher() {
  // false means not swallowing, so the menu handlers at -128 still receive the same touch.
  if (CCTouchDispatcher* dispatcher = touchDispatcher()) dispatcher->addTargetedDelegate(this, kTouchPriority, false);
}

CGPoint CCScrollLayer::glLocation(const platform::Touch* touch) {
  const platform::Point location = touch->locationInView();
  // Converts the view location into GL coordinates, whose y grows upward, to match the layer
  // positions.
  return CCDirector::sharedDirector()->convertToGL(CGPointMake(location.x, location.y));
}

void CCScrollLayer::enableButtons() {
  if (!delegate_) return;
  for (platform::Object* object : *delegate_) {
    // Entries that are not menu items are skipped.
    if (auto* button = dynamic_cast<CCMenuItem*>(object)) button->setIsEnabled(true);
  }
}

bool CCScrollLayer::ccTouchBegan(platform::Touch* touch, const platform::TouchEvent&) {
  const CGPoint point = glLocation(touch);
  // Returning true claims every touch that begins; the drag flag resets for each one.
  buttonInvalid_ = false;
  startwidth_ = point.x;
  startheight_ = point.y;
  return true;
}

void CCScrollLayer::ccTouchMoved(platform::Touch* touch, const platform::TouchEvent&) {
  const CGPoint point = glLocation(touch);
  const float dy = point.y - startheight_;
  const float dx = point.x - startwidth_;
  float position = baseHeight_ + dy;
  if (position < 0) position = 0;
  // The upper clamp runs last, so a moveHeight_ below 0 pins the layer at moveHeight_.
  if (position > moveHeight_) position = moveHeight_;
  setPosition(CGPointMake(0, position));
  // Fires once per touch: a move of 12 points in either direction sets the flag and re-enables the
  // buttons.
  if (!buttonInvalid_ && (std::fabs(dy) > kClickTolerance || std::fabs(dx) > kClickTolerance)) {
    buttonInvalid_ = true;
    enableButtons();
  }
}

void CCScrollLayer::ccTouchEnded(platform::Touch* touch, const platform::TouchEvent&) {
  if (buttonInvalid_) enableButtons();
  const float d = glLocation(touch).y - startheight_;
  const float dragged = baseHeight_ + d;
  const float halfPage = scrollHeight_ / 2;
  const float lastRest = moveHeight_ - screenHeight_ * 3 / 10;
  // Example: step -200 gives halfPage -100 and startHeight 144 gives a threshold of 44. A release
  // below 44 springs back to the top rest position.
  if (dragged < startHeight_ + halfPage) {
    settleAt(startHeight_, kSpringBackDuration);
    return;
  }
  // With moveHeight 1000, lastRest is 856. A release at 500 gives a target of 456, which pageOf
  // makes page -2, and moveToPage rests at 544. A release above 956 targets 856 instead.
  float target = baseHeight_ + d - startHeight_ - halfPage;
  if (dragged > lastRest - halfPage) {
    // A top rest position beyond the last rest position means the pages are shorter than the view,
    // so the only place to go is back to the top.
    if (startHeight_ > lastRest) {
      settleAt(startHeight_, kSpringBackDuration);
      return;
    }
    target = lastRest;
  }
  baseHeight_ = target;
  // Without a page step (a list of no button pages has none) there is no
  // page to snap to: the top rest position is the only one.
  if (std::optional<int32_t> page = pageOf(target)) {
    moveToPage(*page);
  } else {
    settleAt(startHeight_, kSnapDuration);
  }
}

std::optional<int32_t> CCScrollLayer::pageOf(float position) const {
  // The negated test also rejects a NaN step.
  if (!(scrollHeight_ < 0)) return std::nullopt;
  const float page = std::trunc(position / scrollHeight_);
  // Range-checked before the cast, because converting an out-of-range float to an int is undefined
  // behaviour.
  if (!std::isfinite(page) || page < static_cast<float>(std::numeric_limits<int32_t>::min()) ||
      page >= static_cast<float>(std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return static_cast<int32_t>(page);
}

void CCScrollLayer::moveToPage(int32_t page) {
  float position = static_cast<float>(page) * scrollHeight_ + startHeight_;
  // Back a page at a time until the position is not above moveHeight: the
  // number of steps at once, so that no page height can make it loop.
  if (position > moveHeight_ && scrollHeight_ < 0) {
    // Example: position 1150, moveHeight 1000, step -200 gives ceil(150/200) = 1 step back,
    // landing at 950.
    position += std::ceil((position - moveHeight_) / -scrollHeight_) * scrollHeight_;
  }
  // An infinite or NaN result falls back to the top rest position.
  if (!std::isfinite(position)) position = startHeight_;
  settleAt(position, kSnapDuration);
}

void CCScrollLayer::settleAt(float position, float duration) {
  // The rest position is stored at once, not when the move ends, so a drag that starts mid-move is
  // measured from the target.
  baseHeight_ = position;
  runAction(CCMoveTo::actionWithDuration(duration, CGPointMake(0, position)).get());
}

void CCScrollLayer::cancelAndStoleTouch(platform::Touch* touch, const platform::TouchEvent& event) {
  if (CCTouchDispatcher* dispatcher = touchDispatcher()) dispatcher->touchesCancelled({platform::Ptr(touch)}, event);
  // The touch is cancelled for every handler first and then claimed again here, so only this layer
  // keeps receiving it.
  claimTouch(touch);
}

void CCScrollLayer::claimTouch(platform::Touch* touch) {
  CCTouchDispatcher* dispatcher = touchDispatcher();
  if (!dispatcher) return;
  for (const platform::Ptr<CCTouchHandler>& handler : dispatcher->targetedHandlers()) {
    if (handler->delegate() != this) continue;
    auto* targeted = dynamic_cast<CCTargetedTouchHandler*>(handler.get());
    // Only this layer's own handler is considered; if that handler is not a targeted one, the
    // search ends without a claim.
    if (!targeted) return;
    if (targeted->hasClaimed(touch)) {
      platform::logLine(platform::format("%s : CCScrollLayer#claimTouch: %s is already claimed!",
                                         "-[CCScrollLayer claimTouch:]", touch->description().c_str()));
    } else {
      targeted->claim(touch);
    }
    return;
  }
}
