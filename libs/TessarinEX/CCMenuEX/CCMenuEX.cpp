/*
 * Makes a menu in which a press is dropped once the touch drifts past a tolerance that depends on
 * the device. ccTouchBegan picks the topmost item under the touch, highlights it and records a
 * reference point. ccTouchMoved clears isButtonEvent_ and unhighlights the item when the touch
 * leaves the tolerated region, and ccTouchEnded activates the item only if the press survived and
 * the item is still in the menu. The state goes from waiting to tracking and back, and the moved,
 * ended and cancelled handlers assert the tracking state.
 */
#include "CCMenuEX/CCMenuEX.h"

#include "CCMenuItem.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/Device.h"

OBJECT_DEFINE_CLASS(CCMenuEX, CCMenu)

namespace {

constexpr float kPhoneDragTolerance = 12;
constexpr float kTabletDragTolerance = 17;

// The tolerated region is a hexagon: the square of half-width `tolerance`,
// cut by the band |x + y| <= tolerance.
bool isWithinTolerance(CGPoint delta, float tolerance) {
  const float diagonal = delta.x + delta.y;
  // A delta of (10, 10) is inside the ±12 square, but its sum of 20 passes the band, so it is
  // outside; (10, -10) sums to 0 and stays inside. Drift along one diagonal is therefore tolerated
  // more than along the other.
  return !(delta.x > tolerance || delta.x < -tolerance || delta.y > tolerance || delta.y < -tolerance ||
           diagonal > tolerance || diagonal < -tolerance);
}

}  // namespace

platform::Ptr<CCMenuEX> CCMenuEX::node() { return create<CCMenuEX>(); }

platform::Ptr<CCMenuEX> CCMenuEX::menuWithArray(const CCArray* items) {
  auto menu = platform::makeObject<CCMenuEX>();
  if (!menu->initWithArray(items)) return nullptr;
  return menu;
}

platform::Ptr<CCMenuEX> CCMenuEX::menuWithItems(std::initializer_list<CCMenuItem*> items) {
  return menuWithArray(arrayOfItems(items).get());
}

float CCMenuEX::dragTolerance() {
  // Tablets allow 17 units of drift and every other idiom 12, both in view coordinates, the same
  // space as the touch points they are compared with.
  return platform::deviceUserInterfaceIdiom() == static_cast<int>(platform::UserInterfaceIdiom::Pad)
             ? kTabletDragTolerance
             : kPhoneDragTolerance;
}

CCMenuItem* CCMenuEX::itemForTouch(platform::Touch* touch) {
  const CGPoint location = touchLocation(touch);
  if (!children_) return nullptr;
  // The children are sorted first; because the test below uses a strict greater-than, the item
  // found first among equal z orders wins.
  sortAllChildren();
  CCMenuItem* found = nullptr;
  for (platform::Object* object : *children_) {
    auto* item = static_cast<CCMenuItem*>(object);
    if (!itemHolds(item, location)) continue;
    if (!found || item->zOrder() > found->zOrder()) found = item;
  }
  return found;
}

bool CCMenuEX::ccTouchBegan(platform::Touch* touch, const platform::TouchEvent&) {
  if (state_ != kCCMenuStateWaiting || !isVisibleWithAncestors()) return false;
  selectedItem_ = itemForTouch(touch);
  if (!selectedItem_) return false;
  // Kept alive through its own reaction to the press.
  platform::Ptr<CCMenuItem> item = selectedItem_;
  item->selected();
  state_ = kCCMenuStateTrackingTouch;
  // Later drift is measured against this point and not against the point reached during the move.
  validPoint_ = touch->previousLocationInView();
  isButtonEvent_ = true;
  return true;
}

void CCMenuEX::ccTouchMoved(platform::Touch* touch, const platform::TouchEvent&) {
  CCAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchMoved] -- invalid state");
  if (!isButtonEvent_) return;
  const platform::Point now = touch->locationInView();
  const CGPoint delta = ccp(now.x - validPoint_.x, now.y - validPoint_.y);
  // A small move changes nothing, and the next move is again measured from the same reference
  // point.
  if (isWithinTolerance(delta, dragTolerance())) return;
  // Once cleared, the flag stays false until the next touch begins, so coming back inside the
  // tolerance does not restore the press.
  isButtonEvent_ = false;
  if (selectedItemStillInMenu()) selectedItem_->unselected();
}

void CCMenuEX::ccTouchEnded(platform::Touch*, const platform::TouchEvent&) {
  CCAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchEnded] -- invalid state");
  // The state is reset before the early return, so the menu waits for new touches even when the
  // press was dropped.
  state_ = kCCMenuStateWaiting;
  if (!isButtonEvent_ || !selectedItemStillInMenu()) return;
  // Kept alive through its action, which may remove the menu and the item.
  platform::Ptr<CCMenuItem> item = selectedItem_;
  item->unselected();
  item->activate();
}

void CCMenuEX::ccTouchCancelled(platform::Touch* touch, const platform::TouchEvent& event) {
  CCAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchCancelled] -- invalid state");
  // The item is released even when the press had drifted already.
  CCMenu::ccTouchCancelled(touch, event);
}
