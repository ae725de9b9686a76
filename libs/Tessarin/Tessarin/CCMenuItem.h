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

// The tag of a label item's press zoom.
inline constexpr int kCCZoomActionTag = static_cast<int>(0xc0c05002u);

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

// An item showing a label (a node answering CCLabelProtocol and
// CCRGBAProtocol) that zooms to 1.2 times its scale while pressed and shows
// the disabled colour while disabled.
class CCMenuItemLabel : public CCMenuItem, public CCRGBAProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCMenuItemLabel)

  static platform::Ptr<CCMenuItemLabel> itemWithLabel(CCNode* label);
  // The target is not retained.
  static platform::Ptr<CCMenuItemLabel> itemWithLabel(CCNode* label, platform::Object* target,
                                                      const std::string& selector);
  static platform::Ptr<CCMenuItemLabel> itemWithLabel(CCNode* label, Block block);

  bool initWithLabel(CCNode* label, platform::Object* target, const std::string& selector);
  virtual bool initWithLabel(CCNode* label, Block block);

  CCNode* label() const { return label_; }
  // The label becomes the only label child, anchored at (0, 0); the item
  // takes its size.
  void setLabel(CCNode* label);
  // Sets the label's text and takes its new size.
  void setString(const std::string& text);
  ccColor3B disabledColor() const { return disabledColor_; }
  void setDisabledColor(ccColor3B color) { disabledColor_ = color; }
  float originalScale() const { return originalScale_; }

  void selected() override;
  void unselected() override;
  // Snaps the zoom back, then runs the action; a disabled label item neither
  // logs nor acts.
  void activate() override;
  void setIsEnabled(bool enabled) override;

  // The label's.
  ccColor3B color() const override;
  void setColor(ccColor3B color) override;
  uint8_t opacity() const override;
  void setOpacity(uint8_t opacity) override;

 protected:
  ~CCMenuItemLabel() override = default;
  CCRGBAProtocol* labelRGBA() const;

  CCNode* label_ = nullptr;  // not retained: it is a child
  ccColor3B colorBackup_ = ccWHITE;
  ccColor3B disabledColor_ = ccColor3B{126, 126, 126};
  float originalScale_ = 1;
};

// A label item whose label is a character-map label.
class CCMenuItemAtlasFont : public CCMenuItemLabel {
 public:
  OBJECT_DECLARE_CLASS(CCMenuItemAtlasFont)

  static platform::Ptr<CCMenuItemAtlasFont> itemWithString(const std::string& value, const std::string& charMapFile,
                                                           int itemWidth, int itemHeight, char startCharMap);
  static platform::Ptr<CCMenuItemAtlasFont> itemWithString(const std::string& value, const std::string& charMapFile,
                                                           int itemWidth, int itemHeight, char startCharMap,
                                                           platform::Object* target, const std::string& selector);
  static platform::Ptr<CCMenuItemAtlasFont> itemWithString(const std::string& value, const std::string& charMapFile,
                                                           int itemWidth, int itemHeight, char startCharMap,
                                                           Block block);

  // The text must not be empty; false when the map cannot be used.
  bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                      char startCharMap, platform::Object* target, const std::string& selector);
  virtual bool initWithString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                              char startCharMap, Block block);

 protected:
  ~CCMenuItemAtlasFont() override = default;
};

// A label item whose label is a system-font label. New items take the
// class-wide font (initially "Marker Felt", 32 points).
class CCMenuItemFont : public CCMenuItemLabel {
 public:
  OBJECT_DECLARE_CLASS(CCMenuItemFont)

  static platform::Ptr<CCMenuItemFont> itemWithString(const std::string& value);
  static platform::Ptr<CCMenuItemFont> itemWithString(const std::string& value, platform::Object* target,
                                                      const std::string& selector);
  static platform::Ptr<CCMenuItemFont> itemWithString(const std::string& value, Block block);

  // The class-wide font of new items.
  static void setDefaultFontSize(unsigned size);
  static unsigned defaultFontSize();
  static void setDefaultFontName(const std::string& name);
  static const std::string& defaultFontName();

  // The text must not be empty.
  bool initWithString(const std::string& value, platform::Object* target, const std::string& selector);
  virtual bool initWithString(const std::string& value, Block block);

  // This item's font; a change builds a new label with the current text.
  void setFontSize(unsigned size);
  unsigned fontSize() const { return fontSize_; }
  void setFontName(const std::string& name);
  const std::string& fontName() const { return fontName_; }
  void recreateLabel();

 protected:
  ~CCMenuItemFont() override = default;

  unsigned fontSize_ = 0;
  std::string fontName_;
};

// Two or three nodes (each answering CCRGBAProtocol) of which the state
// decides the visible one: normal, selected (optional), disabled (optional).
class CCMenuItemSprite : public CCMenuItem, public CCRGBAProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCMenuItemSprite)

  static platform::Ptr<CCMenuItemSprite> itemWithNormalSprite(CCNode* normal, CCNode* selected);
  // The target is not retained.
  static platform::Ptr<CCMenuItemSprite> itemWithNormalSprite(CCNode* normal, CCNode* selected,
                                                              platform::Object* target, const std::string& selector);
  static platform::Ptr<CCMenuItemSprite> itemWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                              platform::Object* target, const std::string& selector);
  static platform::Ptr<CCMenuItemSprite> itemWithNormalSprite(CCNode* normal, CCNode* selected, Block block);
  static platform::Ptr<CCMenuItemSprite> itemWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                              Block block);

  bool initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, platform::Object* target,
                            const std::string& selector);
  // The normal node must be given; the item takes its size.
  virtual bool initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, Block block);

  CCNode* normalImage() const { return normalImage_; }
  // Each new node is anchored at (0, 0) and replaces the old one (which leaves
  // with cleanup); the normal node also gives the item its size.
  void setNormalImage(CCNode* image);
  CCNode* selectedImage() const { return selectedImage_; }
  void setSelectedImage(CCNode* image);
  CCNode* disabledImage() const { return disabledImage_; }
  void setDisabledImage(CCNode* image);
  void updateImagesVisibility();

  void selected() override;
  void unselected() override;
  void setIsEnabled(bool enabled) override;

  // To all three nodes; read from the normal one.
  ccColor3B color() const override;
  void setColor(ccColor3B color) override;
  uint8_t opacity() const override;
  void setOpacity(uint8_t opacity) override;

 protected:
  ~CCMenuItemSprite() override = default;
  // Replaces one of the three node slots.
  void replaceImage(CCNode*& slot, CCNode* image);

  CCNode* normalImage_ = nullptr;    // not retained: a child
  CCNode* selectedImage_ = nullptr;  // not retained: a child
  CCNode* disabledImage_ = nullptr;  // not retained: a child
};

// A sprite item built from image files; an empty name means no such node.
class CCMenuItemImage : public CCMenuItemSprite {
 public:
  OBJECT_DECLARE_CLASS(CCMenuItemImage)

  static platform::Ptr<CCMenuItemImage> itemWithNormalImage(const std::string& normal, const std::string& selected);
  // The target is not retained.
  static platform::Ptr<CCMenuItemImage> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                            platform::Object* target, const std::string& selector);
  static platform::Ptr<CCMenuItemImage> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                            const std::string& disabled);
  static platform::Ptr<CCMenuItemImage> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                            const std::string& disabled, platform::Object* target,
                                                            const std::string& selector);
  static platform::Ptr<CCMenuItemImage> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                            Block block);
  static platform::Ptr<CCMenuItemImage> itemWithNormalImage(const std::string& normal, const std::string& selected,
                                                            const std::string& disabled, Block block);

  bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                           platform::Object* target, const std::string& selector);
  // False when the normal image cannot be loaded.
  virtual bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                                   Block block);

  void setNormalSpriteFrame(CCSpriteFrame* frame);
  void setSelectedSpriteFrame(CCSpriteFrame* frame);
  void setDisabledSpriteFrame(CCSpriteFrame* frame);

 protected:
  ~CCMenuItemImage() override = default;
};
