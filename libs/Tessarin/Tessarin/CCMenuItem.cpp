#include "CCMenuItem.h"

#include <any>
#include <limits>
#include <utility>
#include <vector>

#include "Support/CGPointExtension.h"
#include "ccMacros.h"

// --- CCMenuItem

OBJECT_DEFINE_CLASS(CCMenuItem, CCNode)

platform::Ptr<CCMenuItem> CCMenuItem::node() { return create<CCMenuItem>(); }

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

CCMenuItem::Block CCMenuItem::blockForTarget(platform::Object* target, const std::string& selector, bool retainTarget) {
  if (target == nullptr || selector.empty()) return {};
  auto send = [selector](platform::Object* receiver, platform::Object* sender) {
    receiver->performSelector(selector, platform::Purpose::MenuAction, {std::any(sender)});
  };
  if (retainTarget) {
    return [send, owned = platform::Ptr<platform::Object>(target)](platform::Object* sender) {
      send(owned.get(), sender);
    };
  }
  // Not retained: the caller keeps the target alive for as long as the item.
  return [send, target](platform::Object* sender) { send(target, sender); };
}

bool CCMenuItem::init() { return initWithBlock({}); }

bool CCMenuItem::initWithTarget(platform::Object* target, const std::string& selector) {
  return initWithBlock(blockForTarget(target, selector, false));
}

bool CCMenuItem::initWithBlock(Block block) {
  if (!CCNode::init()) return false;
  block_ = std::move(block);
  setAnchorPoint(ccp(0.5f, 0.5f));
  isEnabled_ = true;
  isSelected_ = false;
  return true;
}

void CCMenuItem::cleanup() {
  block_ = nullptr;
  CCNode::cleanup();
}

void CCMenuItem::selected() { isSelected_ = true; }

void CCMenuItem::unselected() { isSelected_ = false; }

void CCMenuItem::activate() {
  CCLOG("%d", isEnabled_ ? 1 : 0);
  if (isEnabled_ && block_) {
    // A copy: the action may replace or clear the item's block.
    Block block = block_;
    block(this);
  }
}

void CCMenuItem::setIsEnabled(bool enabled) { isEnabled_ = enabled; }

CGRect CCMenuItem::rect() {
  return CGRectMake(position_.x - contentSize_.width * anchorPoint_.x,
                    position_.y - contentSize_.height * anchorPoint_.y, contentSize_.width, contentSize_.height);
}

void CCMenuItem::setBlock(Block block) { block_ = std::move(block); }

void CCMenuItem::setTarget(platform::Object* target, const std::string& selector) {
  setBlock(blockForTarget(target, selector, true));
}

// --- CCMenuItemToggle

OBJECT_DEFINE_CLASS(CCMenuItemToggle, CCMenuItem)

platform::Ptr<CCMenuItemToggle> CCMenuItemToggle::itemWithTarget(platform::Object* target, const std::string& selector,
                                                                 std::initializer_list<CCMenuItem*> items) {
  platform::Ptr<CCArray> array = CCArray::arrayWithCapacity(static_cast<unsigned>(items.size()));
  for (CCMenuItem* item : items) {
    if (!item) break;
    array->addObject(item);
  }
  auto toggle = platform::makeObject<CCMenuItemToggle>();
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
  CCAssert(items != nullptr && items->count() > 0, "CCMenuItemToggle needs at least one item");
  if (!initWithBlock(std::move(block))) return false;
  subItems_ = CCArray::arrayWithArray(items);
  currentItem_ = nullptr;
  // Larger than any index, so that selecting item 0 always acts.
  selectedIndex_ = std::numeric_limits<unsigned>::max();
  setSelectedIndex(0);
  return true;
}

void CCMenuItemToggle::setSelectedIndex(unsigned index) {
  if (index == selectedIndex_) return;
  selectedIndex_ = index;
  // Without cleanup: the sub-item keeps its own action for when it comes back.
  if (currentItem_) currentItem_->removeFromParentAndCleanup(false);
  auto* item = static_cast<CCMenuItem*>(subItems_->objectAtIndex(index));
  addChild(item, 0);
  currentItem_ = item;
  const CGSize size = item->contentSize();
  setContentSize(size);
  item->setPosition(ccp(size.width / 2, size.height / 2));
}

CCMenuItem* CCMenuItemToggle::selectedItem() const {
  return static_cast<CCMenuItem*>(subItems_->objectAtIndex(selectedIndex_));
}

void CCMenuItemToggle::selected() {
  CCMenuItem::selected();
  selectedItem()->selected();
}

void CCMenuItemToggle::unselected() {
  CCMenuItem::unselected();
  selectedItem()->unselected();
}

void CCMenuItemToggle::activate() {
  if (isEnabled_) setSelectedIndex((selectedIndex_ + 1) % subItems_->count());
  CCMenuItem::activate();
}

void CCMenuItemToggle::setIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  CCMenuItem::setIsEnabled(enabled);
  for (platform::Object* object : *subItems_) static_cast<CCMenuItem*>(object)->setIsEnabled(enabled);
}

void CCMenuItemToggle::setColor(ccColor3B color) {
  color_ = color;
  for (platform::Object* object : *subItems_) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(object)) rgba->setColor(color);
  }
}

void CCMenuItemToggle::setOpacity(uint8_t opacity) {
  opacity_ = opacity;
  for (platform::Object* object : *subItems_) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(object)) rgba->setOpacity(opacity);
  }
}
