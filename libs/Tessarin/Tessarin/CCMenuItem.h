#pragma once
// Menu items: nodes that a menu presses, releases and activates.
//
// CCMenuItem keeps the action as a block that receives the item, an enabled
// flag, a selected (pressed) flag and the hit rectangle. A target/selector
// pair becomes a block that sends the selector, registered on the target for
// platform::Purpose::MenuAction, with the item as its one argument. The
// initialisers capture the target without retaining it (the caller keeps it
// alive); setTarget() retains it until the block is replaced or released.
//
// The subclasses show the states: a label that zooms while pressed
// (CCMenuItemLabel and its character-map and system-font forms), two or three
// nodes of which the state decides the visible one (CCMenuItemSprite,
// CCMenuItemImage), and a toggle that cycles through sub-items
// (CCMenuItemToggle).

#include <functional>
#include <initializer_list>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "Support/CCArray.h"

class CCSpriteFrame;

class CCMenuItem : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(CCMenuItem)
  // The action; receives the item.
  using Block = std::function<void(platform::Object* sender)>;

  static platform::Ptr<CCMenuItem> node();
  // The target is not retained.
  static platform::Ptr<CCMenuItem> itemWithTarget(platform::Object* target, const std::string& selector);
  static platform::Ptr<CCMenuItem> itemWithBlock(Block block);

  // An item without action.
  bool init() override;
  // The target is not retained.
  bool initWithTarget(platform::Object* target, const std::string& selector);
  virtual bool initWithBlock(Block block);

  // Drops the action, then the node's cleanup: an item removed from its parent
  // with cleanup does nothing when activated afterwards.
  void cleanup() override;

  virtual void selected();
  virtual void unselected();
  // Logs the enabled flag, then, when enabled, runs the action with the item.
  virtual void activate();
  virtual void setIsEnabled(bool enabled);
  virtual bool isEnabled() const { return isEnabled_; }
  bool isSelected() const { return isSelected_; }
  // The item's box in its parent's space.
  virtual CGRect rect();

  void setBlock(Block block);
  // The target is retained by the block until it is replaced or released.
  void setTarget(platform::Object* target, const std::string& selector);
  bool hasBlock() const { return static_cast<bool>(block_); }

  // The block that sends `selector` to `target` with the sender. With
  // `retainTarget` the block owns a reference to the target. An empty block
  // for a null target or an empty selector.
  static Block blockForTarget(platform::Object* target, const std::string& selector, bool retainTarget);

 protected:
  ~CCMenuItem() override = default;

  Block block_;
  bool isEnabled_ = true;
  bool isSelected_ = false;
};

// Cycles through sub-items; activation shows the next one before the action
// runs, so the action reads the new selectedIndex().
class CCMenuItemToggle : public CCMenuItem, public CCRGBAProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCMenuItemToggle)

  // A null entry ends the list; the target is not retained.
  static platform::Ptr<CCMenuItemToggle> itemWithTarget(platform::Object* target, const std::string& selector,
                                                        std::initializer_list<CCMenuItem*> items);
  static platform::Ptr<CCMenuItemToggle> itemWithItems(const CCArray* items);
  static platform::Ptr<CCMenuItemToggle> itemWithItems(const CCArray* items, Block block);

  // At least one sub-item.
  virtual bool initWithItems(const CCArray* items, Block block);

  unsigned selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(unsigned index);
  CCMenuItem* selectedItem() const;
  CCMenuItem* currentItem() const { return currentItem_; }
  void setCurrentItem(CCMenuItem* item) { currentItem_ = item; }
  CCArray* subItems() const { return subItems_.get(); }
  void setSubItems(CCArray* items) { subItems_ = items; }

  void selected() override;
  void unselected() override;
  void activate() override;
  void setIsEnabled(bool enabled) override;

  ccColor3B color() const override { return color_; }
  void setColor(ccColor3B color) override;
  uint8_t opacity() const override { return opacity_; }
  void setOpacity(uint8_t opacity) override;

 protected:
  ~CCMenuItemToggle() override = default;

  unsigned selectedIndex_ = 0;
  platform::Ptr<CCArray> subItems_;
  uint8_t opacity_ = 255;
  ccColor3B color_ = ccWHITE;
  CCMenuItem* currentItem_ = nullptr;  // not retained: it is a child
};
