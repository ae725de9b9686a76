/*
 * Implements the menu item family declared in the header: a base item that stores an action block
 * with enabled and selected flags, and subclasses that change their look when pressed, released or
 * disabled. Every init path, whether given a target/selector pair or a block, ends in
 * initWithBlock, because target/selector pairs are first turned into blocks by blockForTarget. The
 * item factories build with makeObject, run one init and return null when it fails. Callers press
 * with selected(), release with unselected() and fire with activate(). The only state shared
 * between items is the class-wide font name and size used by new font items.
 */
#include "CCMenuItem.h"

#include <any>
#include <limits>
#include <utility>
#include <vector>

#include "CCActionInterval.h"
#include "CCLabelAtlas.h"
#include "CCLabelProtocol.h"
#include "CCLabelTTF.h"
#include "CCSprite.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"

// --- CCMenuItem

OBJECT_DEFINE_CLASS(CCMenuItem, CCNode)

platform::Ptr<CCMenuItem> CCMenuItem::node() { return create<CCMenuItem>(); }

// A failed init yields null rather than a half-built item.
platform::Ptr<CCMenuItem> CCMenuItem::itemWithTarget(platform::Object* target, const std::string& selector) {
  auto item = platform::makeObject<CCMenuItem>();
  if (!item->initWithTarget(target, selector)) return nullptr;
  return item;
}

platform::Ptr<CCMenuItem> CCMenuItem::itemWithBlock(Block block) {
  auto item = platform::makeObject<CCMenuItem>();
  if (!item->initWithBlock(std::move(block))) return nullptr;
  return item;
}

// Both returned blocks share the same sending lambda and differ only in how they hold the target.
// An empty result makes hasBlock() false, so activate() skips it.
CCMenuItem::Block CCMenuItem::blockForTarget(platform::Object* target, const std::string& selector, bool retainTarget) {
  if (target == nullptr || selector.empty()) return {};
  // The selector is captured by value, so the block does not depend on the caller's string. The
  // sender (the item) travels as the only argument, wrapped in std::any.
  auto send = [selector](platform::Object* receiver, platform::Object* sender) {
    receiver->performSelector(selector, platform::Purpose::MenuAction, {std::any(sender)});
  };
  if (retainTarget) {
    // The captured Ptr holds a reference for as long as any copy of the block exists, including
    // the copy activate() makes while the action runs.
    return [send, owned = platform::Ptr<platform::Object>(target)](platform::Object* sender) {
      send(owned.get(), sender);
    };
  }
  // Not retained: the caller keeps the target alive for as long as the item.
  return [send, target](platform::Object* sender) { send(target, sender); };
}

bool CCMenuItem::init() { return initWithBlock({}); }

bool CCMenuItem::initWithTarget(platform::Object* target, const std::string& selector) {
  // Unlike setTarget(), this path captures a raw pointer.
  return initWithBlock(blockForTarget(target, selector, false));
}

bool CCMenuItem::initWithBlock(Block block) {
  // The node must initialise first; on failure the block is not stored.
  if (!CCNode::init()) return false;
  block_ = std::move(block);
  // Centre anchoring is what rect() and the toggle's sub-item placement rely on.
  setAnchorPoint(ccp(0.5f, 0.5f));
  isEnabled_ = true;
  isSelected_ = false;
  return true;
}

void CCMenuItem::cleanup() {
  // Clearing the block also drops any target reference that a block from setTarget() held.
  block_ = nullptr;
  CCNode::cleanup();
}

void CCMenuItem::selected() { isSelected_ = true; }

void CCMenuItem::unselected() { isSelected_ = false; }

void CCMenuItem::activate() {
  CCLOG("%d", isEnabled_ ? 1 : 0);
  // A disabled item, or one whose block is empty (no target, or after cleanup), does nothing.
  if (isEnabled_ && block_) {
    // A copy: the action may replace or clear the item's block.
    Block block = block_;
    block(this);
  }
}

void CCMenuItem::setIsEnabled(bool enabled) { isEnabled_ = enabled; }

// Turns the anchored position into the lower-left corner. Example: position (100, 50), size 40x20,
// anchor (0.5, 0.5) gives a rectangle at (80, 40), 40 wide and 20 high.
CGRect CCMenuItem::rect() {
  return CGRectMake(position_.x - contentSize_.width * anchorPoint_.x,
                    position_.y - contentSize_.height * anchorPoint_.y, contentSize_.width, contentSize_.height);
}

// Replacing the block destroys the old one, releasing any target it retained.
void CCMenuItem::setBlock(Block block) { block_ = std::move(block); }

void CCMenuItem::setTarget(platform::Object* target, const std::string& selector) {
  // The target is retained, unlike the init paths, so it lives until the block is replaced or the
  // item is cleaned up.
  setBlock(blockForTarget(target, selector, true));
}

// --- CCMenuItemToggle

OBJECT_DEFINE_CLASS(CCMenuItemToggle, CCMenuItem)

platform::Ptr<CCMenuItemToggle> CCMenuItemToggle::itemWithTarget(platform::Object* target, const std::string& selector,
                                                                 std::initializer_list<CCMenuItem*> items) {
  // The capacity comes from the full list size, even when a null entry stops the copy early.
  platform::Ptr<CCArray> array = CCArray::arrayWithCapacity(static_cast<unsigned>(items.size()));
  for (CCMenuItem* item : items) {
    if (!item) break;
    array->addObject(item);
  }
  auto toggle = platform::makeObject<CCMenuItemToggle>();
  // The target is captured without being retained, as in the other initialisers.
  if (!toggle->initWithItems(array.get(), blockForTarget(target, selector, false))) return nullptr;
  return toggle;
}

platform::Ptr<CCMenuItemToggle> CCMenuItemToggle::itemWithItems(const CCArray* items) {
  return itemWithItems(items, {});
}

platform::Ptr<CCMenuItemToggle> CCMenuItemToggle::itemWithItems(const CCArray* items, Block block) {
  auto toggle = platform::makeObject<CCMenuItemToggle>();
  if (!toggle->initWithItems(items, std::move(block))) return nullptr;
  return toggle;
}

bool CCMenuItemToggle::initWithItems(const CCArray* items, Block block) {
  // The assert guards the setSelectedIndex(0) below, which would otherwise index an empty array.
  CCAssert(items != nullptr && items->count() > 0, "CCMenuItemToggle needs at least one item");
  if (!initWithBlock(std::move(block))) return false;
  subItems_ = CCArray::arrayWithArray(items);
  currentItem_ = nullptr;
  // Larger than any index, so that selecting item 0 always acts.
  selectedIndex_ = std::numeric_limits<unsigned>::max();
  // Shows the first sub-item and gives the toggle its size.
  setSelectedIndex(0);
  return true;
}

void CCMenuItemToggle::setSelectedIndex(unsigned index) {
  // Reselecting the shown index leaves the children untouched.
  if (index == selectedIndex_) return;
  selectedIndex_ = index;
  // Without cleanup: the sub-item keeps its own action for when it comes back.
  if (currentItem_) currentItem_->removeFromParentAndCleanup(false);
  // The index is not range-checked here; activate() keeps it in range with a modulo.
  auto* item = static_cast<CCMenuItem*>(subItems_->objectAtIndex(index));
  addChild(item, 0);
  currentItem_ = item;
  // The toggle takes the sub-item's size, and the sub-item is centred in it. With the centre
  // anchor that initWithBlock gives menu items, the two boxes coincide. Example: a 60x30 sub-item
  // is placed at (30, 15).
  const CGSize size = item->contentSize();
  setContentSize(size);
  item->setPosition(ccp(size.width / 2, size.height / 2));
}

CCMenuItem* CCMenuItemToggle::selectedItem() const {
  // After init this is the same item as currentItem_, since setSelectedIndex sets both together.
  return static_cast<CCMenuItem*>(subItems_->objectAtIndex(selectedIndex_));
}

void CCMenuItemToggle::selected() {
  // The press is forwarded so the shown sub-item displays its own pressed look.
  CCMenuItem::selected();
  selectedItem()->selected();
}

void CCMenuItemToggle::unselected() {
  CCMenuItem::unselected();
  selectedItem()->unselected();
}

void CCMenuItemToggle::activate() {
  // The index advances before the base action runs. Example: with 3 sub-items and index 2, (2 + 1)
  // % 3 gives 0. A disabled toggle does not advance, and the base activate() then does nothing.
  if (isEnabled_) setSelectedIndex((selectedIndex_ + 1) % subItems_->count());
  CCMenuItem::activate();
}

void CCMenuItemToggle::setIsEnabled(bool enabled) {
  // Only a change is passed on to every sub-item, including those not currently shown.
  if (enabled == isEnabled_) return;
  CCMenuItem::setIsEnabled(enabled);
  for (platform::Object* object : *subItems_) static_cast<CCMenuItem*>(object)->setIsEnabled(enabled);
}

void CCMenuItemToggle::setColor(ccColor3B color) {
  // The stored colour is what color() reports. Sub-items that do not answer CCRGBAProtocol fail
  // the cast and are skipped.
  color_ = color;
  for (platform::Object* object : *subItems_) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(object)) rgba->setColor(color);
  }
}

void CCMenuItemToggle::setOpacity(uint8_t opacity) {
  // As with the colour, only sub-items that answer CCRGBAProtocol receive the opacity.
  opacity_ = opacity;
  for (platform::Object* object : *subItems_) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(object)) rgba->setOpacity(opacity);
  }
}

// --- CCMenuItemLabel

OBJECT_DEFINE_CLASS(CCMenuItemLabel, CCMenuItem)

platform::Ptr<CCMenuItemLabel> CCMenuItemLabel::itemWithLabel(CCNode* label) { return itemWithLabel(label, Block{}); }

platform::Ptr<CCMenuItemLabel> CCMenuItemLabel::itemWithLabel(CCNode* label, platform::Object* target,
                                                              const std::string& selector) {
  return itemWithLabel(label, blockForTarget(target, selector, false));
}

platform::Ptr<CCMenuItemLabel> CCMenuItemLabel::itemWithLabel(CCNode* label, Block block) {
  auto item = platform::makeObject<CCMenuItemLabel>();
  if (!item->initWithLabel(label, std::move(block))) return nullptr;
  return item;
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, platform::Object* target, const std::string& selector) {
  return initWithLabel(label, blockForTarget(target, selector, false));
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, Block block) {
  if (!initWithBlock(std::move(block))) return false;
  // These restate the field defaults, so a re-initialised item starts from a resting scale of 1
  // and a white backup colour.
  originalScale_ = 1;
  colorBackup_ = ccWHITE;
  disabledColor_ = ccColor3B{126, 126, 126};
  // The label is attached last, once the block and fields are set, and its size becomes the
  // item's.
  setLabel(label);
  return true;
}

// Null when there is no label or the label has no colour protocol. Every colour and opacity method
// below checks for that.
CCRGBAProtocol* CCMenuItemLabel::labelRGBA() const { return dynamic_cast<CCRGBAProtocol*>(label_); }

void CCMenuItemLabel::setLabel(CCNode* label) {
  if (label == label_) return;
  // The old label leaves with cleanup, so its own actions stop.
  if (label_) removeChild(label_, true);
  label_ = label;
  if (!label) return;
  addChild(label);
  // A (0, 0) anchor puts the label's corner at the item's origin, filling the item's box.
  label->setAnchorPoint(ccp(0, 0));
  setContentSize(label->contentSize());
}

void CCMenuItemLabel::setString(const std::string& text) {
  // A label without CCLabelProtocol keeps its text, but its size is still re-read.
  if (auto* l = dynamic_cast<CCLabelProtocol*>(label_)) l->setString(text);
  if (label_) setContentSize(label_->contentSize());
}

void CCMenuItemLabel::selected() {
  if (!isEnabled_) return;
  CCMenuItem::selected();
  // originalScale_ is captured only when no zoom is running. A press during a zoom-out therefore
  // still aims at 1.2 times the resting scale. Example: resting scale 1 gives a target of 1.2,
  // never 1.2 times some mid-animation scale.
  if (CCAction* zoom = getActionByTag(kCCZoomActionTag)) {
    // Interrupted: the scale reached so far is where the new zoom starts.
    stopAction(zoom);
  } else {
    originalScale_ = scale();
  }
  platform::Ptr<CCScaleTo> zoomIn = CCScaleTo::actionWithDuration(0.1f, originalScale_ * 1.2f);
  zoomIn->setTag(kCCZoomActionTag);
  runAction(zoomIn.get());
}

void CCMenuItemLabel::unselected() {
  if (!isEnabled_) return;
  CCMenuItem::unselected();
  // The running zoom-in is stopped so the two scale actions do not fight. The zoom-out then
  // returns to the resting scale over 0.1 s.
  stopActionByTag(kCCZoomActionTag);
  platform::Ptr<CCScaleTo> zoomOut = CCScaleTo::actionWithDuration(0.1f, originalScale_);
  zoomOut->setTag(kCCZoomActionTag);
  runAction(zoomOut.get());
}

void CCMenuItemLabel::activate() {
  if (!isEnabled_) return;
  // This stops every action on the item, not only the zoom. The scale is then snapped back so the
  // action sees the item at rest.
  stopAllActions();
  setScale(originalScale_);
  CCMenuItem::activate();
}

void CCMenuItemLabel::setIsEnabled(bool enabled) {
  // The colour is swapped only on a change, so a second disable cannot overwrite the saved colour
  // with the grey one.
  if (enabled != isEnabled_) {
    if (CCRGBAProtocol* rgba = labelRGBA()) {
      if (enabled) {
        rgba->setColor(colorBackup_);
      } else {
        colorBackup_ = rgba->color();
        rgba->setColor(disabledColor_);
      }
    }
  }
  // The flag is set even when the label has no colour protocol.
  CCMenuItem::setIsEnabled(enabled);
}

ccColor3B CCMenuItemLabel::color() const {
  CCRGBAProtocol* rgba = labelRGBA();
  // White and 255 below are the answers when the label has no colour protocol.
  return rgba ? rgba->color() : ccWHITE;
}

void CCMenuItemLabel::setColor(ccColor3B color) {
  if (CCRGBAProtocol* rgba = labelRGBA()) rgba->setColor(color);
}

uint8_t CCMenuItemLabel::opacity() const {
  CCRGBAProtocol* rgba = labelRGBA();
  return rgba ? rgba->opacity() : 255;
}

void CCMenuItemLabel::setOpacity(uint8_t opacity) {
  if (CCRGBAProtocol* rgba = labelRGBA()) rgba->setOpacity(opacity);
}

// --- CCMenuItemAtlasFont

OBJECT_DEFINE_CLASS(CCMenuItemAtlasFont, CCMenuItemLabel)

platform::Ptr<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemWithString(const std::string& value,
                                                                       const std::string& charMapFile, int itemWidth,
                                                                       int itemHeight, char startCharMap) {
  return itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, Block{});
}

platform::Ptr<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemWithString(const std::string& value,
                                                                       const std::string& charMapFile, int itemWidth,
                                                                       int itemHeight, char startCharMap,
                                                                       platform::Object* target,
                                                                       const std::string& selector) {
  return itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap,
                        blockForTarget(target, selector, false));
}

platform::Ptr<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemWithString(const std::string& value,
                                                                       const std::string& charMapFile, int itemWidth,
                                                                       int itemHeight, char startCharMap, Block block) {
  auto item = platform::makeObject<CCMenuItemAtlasFont>();
  if (!item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block))) return nullptr;
  return item;
}

bool CCMenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                         int itemHeight, char startCharMap, platform::Object* target,
                                         const std::string& selector) {
  return initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap,
                        blockForTarget(target, selector, false));
}

bool CCMenuItemAtlasFont::initWithString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                         int itemHeight, char startCharMap, Block block) {
  CCAssert(!value.empty(), "value length must be greater than 0");
  // Negative sizes are rejected because the cast to unsigned below would turn them into huge
  // values.
  if (itemWidth < 0 || itemHeight < 0) return false;
  platform::Ptr<CCLabelAtlas> label =
      CCLabelAtlas::labelWithString(value, charMapFile, static_cast<unsigned>(itemWidth),
                                    static_cast<unsigned>(itemHeight), static_cast<unsigned char>(startCharMap));
  if (!label) return false;
  return initWithLabel(label.get(), std::move(block));
}

// --- CCMenuItemFont

OBJECT_DEFINE_CLASS(CCMenuItemFont, CCMenuItemLabel)

namespace {

// The default size for font items created after each change. Existing items keep the font they
// copied.
unsigned gMenuItemFontSize = 32;

// A function-local static is built on first use, so the default name exists even when it is read
// during static initialisation.
std::string& menuItemFontName() {
  static std::string name = "Marker Felt";
  return name;
}

}  // namespace

void CCMenuItemFont::setDefaultFontSize(unsigned size) { gMenuItemFontSize = size; }

unsigned CCMenuItemFont::defaultFontSize() { return gMenuItemFontSize; }

void CCMenuItemFont::setDefaultFontName(const std::string& name) { menuItemFontName() = name; }

const std::string& CCMenuItemFont::defaultFontName() { return menuItemFontName(); }

platform::Ptr<CCMenuItemFont> CCMenuItemFont::itemWithString(const std::string& value) {
  return itemWithString(value, Block{});
}

platform::Ptr<CCMenuItemFont> CCMenuItemFont::itemWithString(const std::string& value, platform::Object* target,
                                                             const std::string& selector) {
  return itemWithString(value, blockForTarget(target, selector, false));
}

platform::Ptr<CCMenuItemFont> CCMenuItemFont::itemWithString(const std::string& value, Block block) {
  auto item = platform::makeObject<CCMenuItemFont>();
  if (!item->initWithString(value, std::move(block))) return nullptr;
  return item;
}

bool CCMenuItemFont::initWithString(const std::string& value, platform::Object* target, const std::string& selector) {
  return initWithString(value, blockForTarget(target, selector, false));
}

bool CCMenuItemFont::initWithString(const std::string& value, Block block) {
  CCAssert(!value.empty(), "Value length must be greater than 0");
  // The class-wide defaults are copied into this item, so later changes to them do not affect it.
  fontName_ = menuItemFontName();
  fontSize_ = gMenuItemFontSize;
  platform::Ptr<CCLabelTTF> label = CCLabelTTF::labelWithString(value, fontName_, static_cast<float>(fontSize_));
  if (!label) return false;
  return initWithLabel(label.get(), std::move(block));
}

void CCMenuItemFont::setFontSize(unsigned size) {
  // The size is stored even if the new label cannot be built, in which case the old label stays.
  fontSize_ = size;
  recreateLabel();
}

void CCMenuItemFont::setFontName(const std::string& name) {
  fontName_ = name;
  recreateLabel();
}

void CCMenuItemFont::recreateLabel() {
  auto* current = dynamic_cast<CCLabelProtocol*>(label_);
  // The current text is carried over. Without a text label an empty string is used.
  platform::Ptr<CCLabelTTF> label = CCLabelTTF::labelWithString(current ? current->string() : std::string(), fontName_,
                                                                static_cast<float>(fontSize_));
  // setLabel removes the old label with cleanup, anchors the new one and takes its size.
  if (label) setLabel(label.get());
}

// --- CCMenuItemSprite

OBJECT_DEFINE_CLASS(CCMenuItemSprite, CCMenuItem)

platform::Ptr<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normal, CCNode* selected) {
  return itemWithNormalSprite(normal, selected, nullptr, Block{});
}

platform::Ptr<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normal, CCNode* selected,
                                                                       platform::Object* target,
                                                                       const std::string& selector) {
  return itemWithNormalSprite(normal, selected, nullptr, blockForTarget(target, selector, false));
}

platform::Ptr<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normal, CCNode* selected,
                                                                       CCNode* disabled, platform::Object* target,
                                                                       const std::string& selector) {
  return itemWithNormalSprite(normal, selected, disabled, blockForTarget(target, selector, false));
}

platform::Ptr<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normal, CCNode* selected, Block block) {
  return itemWithNormalSprite(normal, selected, nullptr, std::move(block));
}

platform::Ptr<CCMenuItemSprite> CCMenuItemSprite::itemWithNormalSprite(CCNode* normal, CCNode* selected,
                                                                       CCNode* disabled, Block block) {
  auto item = platform::makeObject<CCMenuItemSprite>();
  if (!item->initWithNormalSprite(normal, selected, disabled, std::move(block))) return nullptr;
  return item;
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                            platform::Object* target, const std::string& selector) {
  return initWithNormalSprite(normal, selected, disabled, blockForTarget(target, selector, false));
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, Block block) {
  CCAssert(normal != nullptr, "CCMenuItemSprite needs a normal node");
  if (!initWithBlock(std::move(block))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  setContentSize(normalImage_->contentSize());
  return true;
}

void CCMenuItemSprite::replaceImage(CCNode*& slot, CCNode* image) {
  // Re-setting the same node is a no-op, which avoids removing a node and then adding it back.
  if (image == slot) return;
  // The new node is anchored before it becomes a child. A null image just empties the slot after
  // removing the old node with cleanup.
  if (image) image->setAnchorPoint(ccp(0, 0));
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) addChild(image);
}

void CCMenuItemSprite::setNormalImage(CCNode* image) {
  if (image == normalImage_) return;
  replaceImage(normalImage_, image);
  // A null normal node keeps the previous size.
  if (image) setContentSize(image->contentSize());
  // Each slot change re-applies visibility, so a newly added node does not show in the wrong
  // state.
  updateImagesVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* image) {
  if (image == selectedImage_) return;
  replaceImage(selectedImage_, image);
  updateImagesVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
  if (image == disabledImage_) return;
  replaceImage(disabledImage_, image);
  updateImagesVisibility();
}

void CCMenuItemSprite::updateImagesVisibility() {
  auto show = [](CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
  };
  if (isEnabled_) {
    show(normalImage_, true);
    show(selectedImage_, false);
    show(disabledImage_, false);
  } else if (disabledImage_) {
    show(normalImage_, false);
    show(selectedImage_, false);
    show(disabledImage_, true);
  } else {
    show(normalImage_, true);
    show(selectedImage_, false);
  }
}

void CCMenuItemSprite::selected() {
  CCMenuItem::selected();
  // Without a selected node, the normal node stays visible as the pressed look. Neither this nor
  // unselected() checks the enabled flag.
  if (selectedImage_) {
    if (normalImage_) normalImage_->setVisible(false);
    selectedImage_->setVisible(true);
  } else if (normalImage_) {
    normalImage_->setVisible(true);
  }
  if (disabledImage_) disabledImage_->setVisible(false);
}

void CCMenuItemSprite::unselected() {
  CCMenuItem::unselected();
  if (normalImage_) normalImage_->setVisible(true);
  if (selectedImage_) selectedImage_->setVisible(false);
  if (disabledImage_) disabledImage_->setVisible(false);
}

void CCMenuItemSprite::setIsEnabled(bool enabled) {
  // Only a change refreshes the nodes. The refresh follows the flag update because
  // updateImagesVisibility() reads it.
  if (enabled == isEnabled_) return;
  CCMenuItem::setIsEnabled(enabled);
  updateImagesVisibility();
}

ccColor3B CCMenuItemSprite::color() const {
  // Reads come from the normal node only. White and 255 are the answers when it has no colour
  // protocol.
  auto* rgba = dynamic_cast<CCRGBAProtocol*>(normalImage_);
  return rgba ? rgba->color() : ccWHITE;
}

void CCMenuItemSprite::setColor(ccColor3B color) {
  // Empty slots are null, and a null pointer fails dynamic_cast, so they are skipped.
  for (CCNode* node : {normalImage_, selectedImage_, disabledImage_}) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node)) rgba->setColor(color);
  }
}

uint8_t CCMenuItemSprite::opacity() const {
  auto* rgba = dynamic_cast<CCRGBAProtocol*>(normalImage_);
  return rgba ? rgba->opacity() : 255;
}

void CCMenuItemSprite::setOpacity(uint8_t opacity) {
  for (CCNode* node : {normalImage_, selectedImage_, disabledImage_}) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node)) rgba->setOpacity(opacity);
  }
}

// --- CCMenuItemImage

OBJECT_DEFINE_CLASS(CCMenuItemImage, CCMenuItemSprite)

platform::Ptr<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normal,
                                                                    const std::string& selected) {
  return itemWithNormalImage(normal, selected, std::string(), Block{});
}

platform::Ptr<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normal,
                                                                    const std::string& selected,
                                                                    platform::Object* target,
                                                                    const std::string& selector) {
  return itemWithNormalImage(normal, selected, std::string(), blockForTarget(target, selector, false));
}

platform::Ptr<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normal,
                                                                    const std::string& selected,
                                                                    const std::string& disabled) {
  return itemWithNormalImage(normal, selected, disabled, Block{});
}

platform::Ptr<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normal,
                                                                    const std::string& selected,
                                                                    const std::string& disabled,
                                                                    platform::Object* target,
                                                                    const std::string& selector) {
  return itemWithNormalImage(normal, selected, disabled, blockForTarget(target, selector, false));
}

platform::Ptr<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normal,
                                                                    const std::string& selected, Block block) {
  return itemWithNormalImage(normal, selected, std::string(), std::move(block));
}

platform::Ptr<CCMenuItemImage> CCMenuItemImage::itemWithNormalImage(const std::string& normal,
                                                                    const std::string& selected,
                                                                    const std::string& disabled, Block block) {
  auto item = platform::makeObject<CCMenuItemImage>();
  if (!item->initWithNormalImage(normal, selected, disabled, std::move(block))) return nullptr;
  return item;
}

bool CCMenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, platform::Object* target,
                                          const std::string& selector) {
  return initWithNormalImage(normal, selected, disabled, blockForTarget(target, selector, false));
}

bool CCMenuItemImage::initWithNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, Block block) {
  // Only the normal image is required; failing to load it logs and fails the init.
  platform::Ptr<CCSprite> normalSprite = CCSprite::spriteWithFile(normal);
  if (!normalSprite) {
    CCLOG("CCMenuItemImage: could not load the normal image %s", normal.c_str());
    return false;
  }
  platform::Ptr<CCSprite> selectedSprite, disabledSprite;
  // A name that is empty or fails to load leaves a null pointer, so the item is built without that
  // node.
  if (!selected.empty()) selectedSprite = CCSprite::spriteWithFile(selected);
  if (!disabled.empty()) disabledSprite = CCSprite::spriteWithFile(disabled);
  return initWithNormalSprite(normalSprite.get(), selectedSprite.get(), disabledSprite.get(), std::move(block));
}

void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame) {
  // Each call builds a fresh sprite, so the setter's same-node check never skips it. The temporary
  // Ptr lasts until the setter has added the sprite as a child.
  setNormalImage(CCSprite::spriteWithSpriteFrame(frame).get());
}

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame) {
  // Same as for the normal frame: a fresh sprite is built and replaces the selected node.
  setSelectedImage(CCSprite::spriteWithSpriteFrame(frame).get());
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame) {
  // Same again for the disabled node, which the setter then shows or hides by the enabled flag.
  setDisabledImage(CCSprite::spriteWithSpriteFrame(frame).get());
}
