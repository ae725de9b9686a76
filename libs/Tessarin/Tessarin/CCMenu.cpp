/*
 * Implements a menu that claims a touch only when the menu and its ancestors are visible, the menu
 * is enabled and the touch begins on a visible, enabled item. It then follows that touch through
 * two states, waiting and tracking, until the touch ends or is cancelled. selectedItem_ is
 * retained and checked against the children on every later event, because an item may leave the
 * menu while a finger is on it. The alignment functions place children around the menu's origin,
 * which initWithArray puts at the window's centre. The grid layouts make two passes: one to
 * measure rows or columns and assert that the counts fit, one to place the items.
 */
#include "CCMenu.h"

#include <algorithm>
#include <cstdint>

#include "CCDirector.h"
#include "CCMenuItem.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "Support/ccCheckedCast.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCMenu, CCLayer)

namespace {

// The status bar's height in points: the game runs full screen, so there is
// none on this platform.
constexpr float kStatusBarHeight = 0;

}  // namespace

platform::Ptr<CCMenu> CCMenu::node() { return create<CCMenu>(); }

platform::Ptr<CCMenu> CCMenu::menuWithArray(const CCArray* items) {
  auto menu = platform::makeObject<CCMenu>();
  if (!menu->initWithArray(items)) return nullptr;
  return menu;
}

platform::Ptr<CCMenu> CCMenu::menuWithItems(std::initializer_list<CCMenuItem*> items) {
  // The temporary array lives until initWithArray returns, which is long enough because the items
  // are added as children there.
  return menuWithArray(arrayOfItems(items).get());
}

platform::Ptr<CCArray> CCMenu::arrayOfItems(std::initializer_list<CCMenuItem*> items) {
  // Capacity is the full list size, even if a null cuts the list short.
  platform::Ptr<CCArray> array = CCArray::arrayWithCapacity(static_cast<unsigned>(items.size()));
  for (CCMenuItem* item : items) {
    if (!item) break;
    array->addObject(item);
  }
  return array;
}

bool CCMenu::init() { return initWithArray(nullptr); }

bool CCMenu::initWithArray(const CCArray* items) {
  if (!CCLayer::init()) return false;
  // Not running yet: this only sets the flag, and entering registers.
  setIsTouchEnabled(true);
  // With enabled_ true and state waiting, the first touch on an item is claimed once the menu is
  // running.
  enabled_ = true;

  const CGSize winSize = CCDirector::sharedDirector()->winSize();
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(ccp(0.5f, 0.5f));
  setContentSize(winSize);
  // Places the menu at the window's centre; with a 480×320 window that is (240,160).
  // kStatusBarHeight is 0, so y is half the height.
  setPosition(ccp(winSize.width / 2, (winSize.height - kStatusBarHeight) / 2));

  if (items) {
    int z = 0;
    // Increasing z keeps the array's order once children are sorted. The cast is unchecked here;
    // addChild asserts the item type.
    for (platform::Object* item : *items) addChild(static_cast<CCNode*>(item), z++);
  }
  selectedItem_ = nullptr;
  state_ = kCCMenuStateWaiting;
  return true;
}

void CCMenu::addChild(CCNode* child, int z, int tag) {
  CCAssert(dynamic_cast<CCMenuItem*>(child) != nullptr, "Menu only supports MenuItem objects as children");
  CCLayer::addChild(child, z, tag);
}

void CCMenu::onExit() {
  // Without this reset, an item pressed when the menu left would stay pressed, and the tracking
  // state would make ccTouchBegan refuse every later touch after re-entry.
  if (state_ == kCCMenuStateTrackingTouch) {
    if (selectedItem_) selectedItem_->unselected();
    state_ = kCCMenuStateWaiting;
    selectedItem_ = nullptr;
  }
  CCLayer::onExit();
}

void CCMenu::setHandlerPriority(int priority) {
  CCTouchDispatcher* dispatcher = touchDispatcher();
  CCAssert(dispatcher != nullptr, "Delegate not found!");
  dispatcher->setPriority(priority, this);
}

void CCMenu::registerWithTouchDispatcher() {
  if (CCTouchDispatcher* dispatcher = touchDispatcher()) {
    dispatcher->addTargetedDelegate(this, kCCTouchPriorityMenu, true);
  }
}

CGPoint CCMenu::touchLocation(platform::Touch* touch) {
  const platform::Point inView = touch->locationInView();
  // Converts the view location to GL coordinates, in which y points up.
  return CCDirector::sharedDirector()->convertToGL(ccp(inView.x, inView.y));
}

bool CCMenu::itemHolds(CCMenuItem* item, CGPoint location) {
  if (!item->visible() || !item->isEnabled()) return false;
  // The location is converted into the item's space, so only the rect's size matters. A 100×40
  // rect holds local points from (0,0) to (100,40).
  const CGPoint local = item->convertToNodeSpace(location);
  CGRect r = item->rect();
  r.origin = CGPointZero;
  return CGRectContainsPoint(r, local);
}

CCMenuItem* CCMenu::itemForTouch(platform::Touch* touch) {
  const CGPoint location = touchLocation(touch);
  if (!children_) return nullptr;
  // Sorted first, so the items are tested in child order and the first match wins where items
  // overlap.
  sortAllChildren();
  for (platform::Object* object : *children_) {
    auto* item = static_cast<CCMenuItem*>(object);
    if (itemHolds(item, location)) return item;
  }
  return nullptr;
}

bool CCMenu::isVisibleWithAncestors() const {
  if (!visible_) return false;
  for (CCNode* ancestor = parent_; ancestor; ancestor = ancestor->parent()) {
    if (!ancestor->visible()) return false;
  }
  return true;
}

bool CCMenu::ccTouchBegan(platform::Touch* touch, const platform::TouchEvent&) {
  // A touch is refused while another is tracked, so a second finger is not claimed.
  if (state_ != kCCMenuStateWaiting || !enabled_ || !isVisibleWithAncestors()) return false;
  selectedItem_ = itemForTouch(touch);
  if (!selectedItem_) return false;
  selectedItem_->selected();
  state_ = kCCMenuStateTrackingTouch;
  return true;
}

CCMenuItem* CCMenu::selectedItemStillInMenu() {
  // An item whose parent is no longer this menu is shown unpressed and forgotten.
  if (selectedItem_ && selectedItem_->parent() != this) {
    selectedItem_->unselected();
    selectedItem_ = nullptr;
  }
  return selectedItem_.get();
}

void CCMenu::ccTouchEnded(platform::Touch*, const platform::TouchEvent&) {
  CCAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchEnded] -- invalid state");
  // Waiting is set before the item's action runs, so the menu has already finished with this touch
  // whatever the action does.
  state_ = kCCMenuStateWaiting;
  if (selectedItemStillInMenu()) {
    // Kept alive through its action, which may remove the menu and the item.
    platform::Ptr<CCMenuItem> item = selectedItem_;
    item->unselected();
    item->activate();
  }
}

void CCMenu::ccTouchCancelled(platform::Touch*, const platform::TouchEvent&) {
  CCAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchCancelled] -- invalid state");
  // Nothing is activated; the item is only shown unpressed.
  if (selectedItemStillInMenu()) selectedItem_->unselected();
  state_ = kCCMenuStateWaiting;
}

void CCMenu::ccTouchMoved(platform::Touch* touch, const platform::TouchEvent&) {
  CCAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchMoved] -- invalid state");
  // Drops an item that left the menu, so the comparison below treats it as gone.
  selectedItemStillInMenu();
  CCMenuItem* current = itemForTouch(touch);
  // No change when the finger is still over the same item, or still over no item.
  if (current == selectedItem_.get()) return;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = current;
  if (selectedItem_) selectedItem_->selected();
}

// --- Alignment

void CCMenu::alignItemsVertically() { alignItemsVerticallyWithPadding(5); }

void CCMenu::alignItemsVerticallyWithPadding(float padding) {
  if (!children_) return;
  // Starting at -padding makes n items sum to their scaled heights plus padding·(n−1). With
  // heights 40 and 20 and padding 5 that is 65, so the centres land at 12.5 and −22.5.
  float height = -padding;
  for (platform::Object* object : *children_) {
    auto* item = static_cast<CCNode*>(object);
    height += item->contentSize().height * item->scaleY() + padding;
  }
  float y = height / 2.0f;
  for (platform::Object* object : *children_) {
    auto* item = static_cast<CCNode*>(object);
    const float itemHeight = item->contentSize().height * item->scaleY();
    item->setPosition(ccp(0, y - itemHeight / 2.0f));
    y -= itemHeight + padding;
  }
}

void CCMenu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }

void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
  if (!children_) return;
  float width = -padding;
  for (platform::Object* object : *children_) {
    auto* item = static_cast<CCNode*>(object);
    width += item->contentSize().width * item->scaleX() + padding;
  }
  // Starts at the left edge of a row centred on the origin; each item is placed at its centre and
  // the next starts past it plus the padding.
  float x = -width / 2.0f;
  for (platform::Object* object : *children_) {
    auto* item = static_cast<CCNode*>(object);
    const float itemWidth = item->contentSize().width * item->scaleX();
    item->setPosition(ccp(x + itemWidth / 2.0f, 0));
    x += itemWidth + padding;
  }
}

void CCMenu::alignItemsInColumns(std::initializer_list<unsigned> columns) {
  alignItemsInColumnsWithArray(std::vector<unsigned>(columns));
}

namespace {

// The grid alignments keep whole item sizes as unsigned numbers. A size no
// unsigned number holds (huge, negative, not a number) saturates instead of
// being cast, which would be undefined.
unsigned wholeSize(unsigned current, float size) {
  // Keeps the running maximum, so a row's height or a column's width is its largest item.
  return std::max(current, ccSaturatingIntegerFromFloat<unsigned>(size));
}

}  // namespace

void CCMenu::alignItemsInColumnsWithArray(const std::vector<unsigned>& rows) {
  // The grid arithmetic is integral where the layout has always been; the
  // sums are 64 bits wide so that no number of huge items overflows them.
  int64_t height = -5;
  unsigned row = 0;
  unsigned rowHeight = 0;
  unsigned columnsOccupied = 0;
  if (children_) {
    for (platform::Object* object : *children_) {
      auto* item = static_cast<CCNode*>(object);
      CCAssert(row < rows.size(), "Too many menu items for the amount of rows/columns.");
      const unsigned rowColumns = rows[row];
      CCAssert(rowColumns != 0, "Can't have zero columns on a row");
      rowHeight = wholeSize(rowHeight, item->contentSize().height);
      ++columnsOccupied;
      if (columnsOccupied >= rowColumns) {
        height += int64_t(rowHeight) + 5;
        columnsOccupied = 0;
        rowHeight = 0;
        ++row;
      }
    }
  }
  // Nonzero means the last row was left short of its count.
  CCAssert(columnsOccupied == 0, "Too many rows/columns for available menu items.");
  if (!children_) return;

  const CGSize winSize = CCDirector::sharedDirector()->winSize();
  row = 0;
  rowHeight = 0;
  unsigned rowColumns = 0;
  float w = 0;
  float x = 0;
  // Integer halving: 65 gives 32, which is the top edge of the first row.
  float y = static_cast<float>(height / 2);
  for (platform::Object* object : *children_) {
    auto* item = static_cast<CCNode*>(object);
    if (rowColumns == 0) {
      rowColumns = rows[row];
      // Each row splits the window width into columns+1 equal steps. With width 480 and 2 items, w
      // is 160, and the items land at x −80 and 80 after the shift by half the width.
      w = winSize.width / (1.0f + static_cast<float>(rowColumns));
      x = w;
    }
    const CGSize size = item->contentSize();
    rowHeight = wholeSize(rowHeight, size.height);
    // The item's centre sits half its own height below the row top; the row step below uses the
    // whole-number row height.
    item->setPosition(ccp(x - winSize.width / 2, y - size.height / 2));
    x += w;
    ++columnsOccupied;
    if (columnsOccupied >= rowColumns) {
      y -= static_cast<float>(rowHeight) + 5;
      columnsOccupied = 0;
      rowColumns = 0;
      rowHeight = 0;
      ++row;
    }
  }
}

void CCMenu::alignItemsInRows(std::initializer_list<unsigned> rows) {
  alignItemsInRowsWithArray(std::vector<unsigned>(rows));
}

void CCMenu::alignItemsInRowsWithArray(const std::vector<unsigned>& columns) {
  std::vector<unsigned> columnWidths;
  std::vector<int64_t> columnHeights;
  // Starts at -10 so that n columns add their widths plus 10·(n−1); this total centres the block
  // horizontally.
  int64_t width = -10;
  int64_t columnHeight = -5;
  unsigned column = 0;
  unsigned columnWidth = 0;
  unsigned rowsOccupied = 0;
  if (children_) {
    for (platform::Object* object : *children_) {
      auto* item = static_cast<CCNode*>(object);
      CCAssert(column < columns.size(), "Too many menu items for the amount of rows/columns.");
      const unsigned columnRows = columns[column];
      CCAssert(columnRows != 0, "Can't have zero rows on a column");
      const CGSize size = item->contentSize();
      columnWidth = wholeSize(columnWidth, size.width);
      // The float sum is saturated into the 64-bit height, so a huge or non-finite item height
      // cannot overflow it.
      columnHeight = ccSaturatingIntegerFromFloat<int64_t>(static_cast<double>(columnHeight) + size.height + 5);
      ++rowsOccupied;
      if (rowsOccupied >= columnRows) {
        columnWidths.push_back(columnWidth);
        columnHeights.push_back(columnHeight);
        width += int64_t(columnWidth) + 10;
        rowsOccupied = 0;
        columnWidth = 0;
        columnHeight = -5;
        ++column;
      }
    }
  }
  // Nonzero means the last column was left short of its count.
  CCAssert(rowsOccupied == 0, "Too many rows/columns for available menu items.");
  if (!children_) return;

  const CGSize winSize = CCDirector::sharedDirector()->winSize();
  column = 0;
  columnWidth = 0;
  unsigned columnRows = 0;
  float x = static_cast<float>(-width / 2);
  float y = 0;
  for (platform::Object* object : *children_) {
    auto* item = static_cast<CCNode*>(object);
    if (columnRows == 0) {
      columnRows = columns[column];
      // Subtracting half the window height at placement leaves the column starting at half its
      // measured height above the origin.
      y = (static_cast<float>(columnHeights[column]) + winSize.height) / 2;
    }
    const CGSize size = item->contentSize();
    columnWidth = wholeSize(columnWidth, size.width);
    // Each item is centred on half its column's measured width, using integer halving.
    item->setPosition(ccp(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2));
    y -= size.height + 10;
    ++rowsOccupied;
    if (rowsOccupied >= columnRows) {
      x += static_cast<float>(columnWidth) + 5;
      rowsOccupied = 0;
      columnRows = 0;
      columnWidth = 0;
      ++column;
    }
  }
}

// --- Colour and opacity

void CCMenu::setOpacity(uint8_t opacity) {
  // Stored even with no children; only children that implement CCRGBAProtocol receive it, and
  // other children are skipped.
  opacity_ = opacity;
  if (!children_) return;
  for (platform::Object* object : *children_) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(object)) rgba->setOpacity(opacity);
  }
}

void CCMenu::setColor(ccColor3B color) {
  // Same as opacity: stored, then passed to every child that implements CCRGBAProtocol.
  color_ = color;
  if (!children_) return;
  for (platform::Object* object : *children_) {
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(object)) rgba->setColor(color);
  }
}
