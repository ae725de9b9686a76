#pragma once
// CCMenu: a layer holding menu items as its only children that turns one touch
// at a time into item feedback and activation. The item under the finger is
// shown pressed, the press follows the finger from item to item, and the item
// under the finger when it lifts is activated. The menu registers as a
// targeted, swallowing touch delegate at kCCTouchPriorityMenu, ahead of every
// plain layer, so a touch that begins on an item reaches nothing behind it; a
// touch that begins on no item is not claimed and goes on.
//
// It also passes opacity and colour to its items and lays them out in a
// column, a row or a grid around its origin.

#include <initializer_list>
#include <vector>

#include "CCLayer.h"
#include "CCProtocols.h"

class CCArray;
class CCMenuItem;

// The targeted-touch priority of menus (and of modal alerts).
enum : int { kCCTouchPriorityMenu = -128 };

// A menu's touch state.
typedef int CCMenuTouchState;
enum : int {
  kCCMenuStateWaiting = 0,        // no touch tracked
  kCCMenuStateTrackingTouch = 1,  // a touch that began on an item is followed
};

class CCMenu : public CCLayer, public CCRGBAProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCMenu)

  static platform::Ptr<CCMenu> node();
  static platform::Ptr<CCMenu> menuWithArray(const CCArray* items);
  // A null entry ends the list (a null first entry gives an empty menu).
  static platform::Ptr<CCMenu> menuWithItems(std::initializer_list<CCMenuItem*> items);

  // An empty menu.
  bool init() override;
  // The items (or none) added with z 0, 1, 2, ...; the menu's origin is the
  // centre of the window.
  virtual bool initWithArray(const CCArray* items);

  // Only CCMenuItem children.
  using CCNode::addChild;
  void addChild(CCNode* child, int z, int tag) override;
  // A tracked item is released first.
  void onExit() override;

  // The menu must be registered (in a running scene).
  virtual void setHandlerPriority(int priority);
  // Targeted, swallowing, at kCCTouchPriorityMenu.
  void registerWithTouchDispatcher() override;
  // The first visible, enabled item whose box holds the touch, or null.
  virtual CCMenuItem* itemForTouch(platform::Touch* touch);

  bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchMoved(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchEnded(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchCancelled(platform::Touch* touch, const platform::TouchEvent& event) override;

  // A centred column, first item on top; padding 5.
  void alignItemsVertically();
  void alignItemsVerticallyWithPadding(float padding);
  // A centred row, first item on the left; padding 5.
  void alignItemsHorizontally();
  void alignItemsHorizontallyWithPadding(float padding);
  // How many items each row holds, top row first; rows spread across the window.
  void alignItemsInColumns(std::initializer_list<unsigned> columns);
  void alignItemsInColumnsWithArray(const std::vector<unsigned>& columns);
  // How many items each column holds, left column first.
  void alignItemsInRows(std::initializer_list<unsigned> rows);
  void alignItemsInRowsWithArray(const std::vector<unsigned>& rows);

  // Stored and passed to every item that has a colour and opacity.
  void setOpacity(uint8_t opacity) override;
  uint8_t opacity() const override { return opacity_; }
  void setColor(ccColor3B color) override;
  ccColor3B color() const override { return color_; }

  // While false, touches that begin are refused (a tracked one finishes).
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  CCMenuTouchState state() const { return state_; }
  // The item shown pressed while tracking; it stays set after the touch ends.
  CCMenuItem* selectedItem() const { return selectedItem_.get(); }

 protected:
  ~CCMenu() override = default;

  // The pressed item, or null once it has left the menu while the finger was
  // down (it is then shown unpressed and neither followed nor activated).
  CCMenuItem* selectedItemStillInMenu();
  // The items of a factory's list up to the first null entry.
  static platform::Ptr<CCArray> arrayOfItems(std::initializer_list<CCMenuItem*> items);
  // Whether the menu and every ancestor are visible.
  bool isVisibleWithAncestors() const;
  // The touch's location in GL points (y up).
  static CGPoint touchLocation(platform::Touch* touch);
  // Whether a visible, enabled item's box, in its own space, holds a GL point.
  static bool itemHolds(CCMenuItem* item, CGPoint location);

  CCMenuTouchState state_ = kCCMenuStateWaiting;
  // Retained: the item may be removed from the menu while a finger is on it.
  platform::Ptr<CCMenuItem> selectedItem_;
  uint8_t opacity_ = 255;
  ccColor3B color_ = ccWHITE;
  bool enabled_ = true;
};
