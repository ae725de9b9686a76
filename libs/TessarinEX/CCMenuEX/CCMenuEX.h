#pragma once
// CCMenuEX: the menu of every screen built from a layout file. It registers,
// lays out and passes colour like CCMenu, and differs in three ways:
// - of several items under the finger, the one with the highest z order (the
//   one drawn on top) is pressed; of equal z orders, the earlier child;
// - the press stays on the item it began on, wherever the finger goes;
// - the press is cancelled, without activation and for the rest of the touch,
//   once the finger drifts too far from where it came down (see
//   dragTolerance()), so a drag that starts on a button never clicks it.
// The menu's enabled flag is not consulted: a disabled CCMenuEX still claims
// touches on its items.

#include <initializer_list>

#include "CCMenu.h"

class CCMenuEX : public CCMenu {
 public:
  OBJECT_DECLARE_CLASS(CCMenuEX)

  static platform::Ptr<CCMenuEX> node();
  static platform::Ptr<CCMenuEX> menuWithArray(const CCArray* items);
  // A null entry ends the list (a null first entry gives an empty menu).
  static platform::Ptr<CCMenuEX> menuWithItems(std::initializer_list<CCMenuItem*> items);

  // How far, in points, a press may drift on either axis, and along the
  // diagonal x + y, before it is cancelled: 17 on a tablet, 12 otherwise.
  static float dragTolerance();

  // The visible, enabled item under the touch with the highest z order.
  CCMenuItem* itemForTouch(platform::Touch* touch) override;

  bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchEnded(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchCancelled(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchMoved(platform::Touch* touch, const platform::TouchEvent& event) override;

 protected:
  ~CCMenuEX() override = default;

  // The current press is still valid (it has not drifted too far).
  bool isButtonEvent_ = false;
  // Where the press began, in view points (y down).
  platform::Point validPoint_;
};
