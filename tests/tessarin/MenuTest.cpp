// Menus and menu items driven by real touches through the GL view and the
// director's touch dispatcher: claiming and passing touches on, following the
// finger from item to item, activation, toggles, and the alignment helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CCLayer.h"
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "LayerTestFixture.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"
#include "support/RecordingMenuItem.h"
#include "support/RecordingTouchLayer.h"

using platform::Ptr;
using testsupport::RecordingMenuItem;

namespace {

std::vector<std::string> gEvents;

// An item of a given size that records what the menu does to it, its activation included.
Ptr<RecordingMenuItem> recordingItem(const std::string& name, CGPoint position, CGSize size = CGSizeMake(40, 40)) {
  Ptr<RecordingMenuItem> item = RecordingMenuItem::item(&gEvents, name, position, size);
  item->reportsActivate = true;
  return item;
}

// A target for selector-based actions.
class Target : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(Target)
  void onPress(CCMenuItem* sender) {
    senders.push_back(sender);
    if (auto* toggle = dynamic_cast<CCMenuItemToggle*>(sender)) indices.push_back(toggle->selectedIndex());
  }
  std::vector<CCMenuItem*> senders;
  std::vector<unsigned> indices;
};

OBJECT_DEFINE_CLASS(Target, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::MenuAction, "onPress:", &Target::onPress);
})

class MenuTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    gEvents.clear();
  }
  void TearDown() override {
    gEvents.clear();
    DirectorSceneTest::TearDown();
  }

  // The menu's origin is the window's centre (160, 240); view points have y
  // from the top, so an item at menu (x, y) is under view (160 + x, 240 - y).
  static float viewX(float menuX) { return 160 + menuX; }
  static float viewY(float menuY) { return 240 - menuY; }
};

}  // namespace

TEST_F(MenuTest, MenuIsCentredAndOrdersItsItems) {
  Ptr<RecordingMenuItem> a = recordingItem("A", ccp(0, 0)), b = recordingItem("B", ccp(0, 0)),
                         c = recordingItem("C", ccp(0, 0));
  Ptr<CCMenu> menu = CCMenu::menuWithItems({a.get(), b.get(), c.get()});
  EXPECT_EQ(menu->position(), ccp(160, 240));
  EXPECT_EQ(menu->contentSize(), CGSizeMake(320, 480));
  EXPECT_TRUE(menu->isTouchEnabled());
  EXPECT_TRUE(menu->enabled());
  EXPECT_EQ(a->zOrder(), 0);
  EXPECT_EQ(b->zOrder(), 1);
  EXPECT_EQ(c->zOrder(), 2);

  Ptr<CCMenu> empty = CCMenu::menuWithItems({nullptr, a.get()});
  EXPECT_EQ(empty->children(), nullptr);
  EXPECT_THROW(menu->addChild(CCNode::node().get()), platform::AssertionFailure);

  // Registered targeted and swallowing at -128 once it runs.
  scene->addChild(menu.get());
  run();
  auto* handler = static_cast<CCTargetedTouchHandler*>(director->touchDispatcher()->findHandler(menu.get()));
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->priority(), kCCTouchPriorityMenu);
  EXPECT_TRUE(handler->swallowsTouches());
  menu->setHandlerPriority(-5);
  EXPECT_EQ(handler->priority(), -5);
}

TEST_F(MenuTest, TouchOutsideTheItemsReachesTheLayerBehind) {
  // A plain touch layer behind the menu.
  Ptr<testsupport::RecordingTouchLayer> layer = testsupport::RecordingTouchLayer::node(&gEvents);
  layer->setIsTouchEnabled(true);
  Ptr<RecordingMenuItem> a = recordingItem("A", ccp(0, 0));
  Ptr<CCMenu> menu = CCMenu::menuWithItems({a.get()});
  scene->addChild(layer.get());
  scene->addChild(menu.get());
  run();

  touches->tap(10, 10);
  EXPECT_EQ(gEvents, std::vector<std::string>{"layer began"});
  EXPECT_EQ(menu->state(), kCCMenuStateWaiting);

  gEvents.clear();
  touches->tap(viewX(15), viewY(-15));  // inside A's 40 x 40 box around its centre
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected", "A activate", "A action"}));
  EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
}

TEST_F(MenuTest, PressOnASlideToBReleaseActivatesB) {
  Ptr<RecordingMenuItem> a = recordingItem("A", ccp(-50, 0)), b = recordingItem("B", ccp(50, 0));
  Ptr<CCMenu> menu = CCMenu::menuWithItems({a.get(), b.get()});
  scene->addChild(menu.get());
  run();

  touches->began(viewX(-50), viewY(0));
  EXPECT_EQ(menu->state(), kCCMenuStateTrackingTouch);
  EXPECT_TRUE(a->isSelected());
  touches->moved(viewX(50), viewY(0));
  touches->ended(viewX(50), viewY(0));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected", "B selected", "B unselected", "B activate",
                                               "B action"}));
  EXPECT_EQ(menu->selectedItem(), b.get());  // kept until the next press

  // Off every item and lifted: nothing runs. Back on before lifting: it does.
  gEvents.clear();
  touches->began(viewX(-50), viewY(0));
  touches->moved(viewX(0), viewY(100));
  touches->ended(viewX(0), viewY(100));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected"}));
  gEvents.clear();
  touches->began(viewX(-50), viewY(0));
  touches->moved(viewX(0), viewY(100));
  touches->moved(viewX(-45), viewY(5));
  touches->ended(viewX(-45), viewY(5));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected", "A selected", "A unselected", "A activate",
                                               "A action"}));

  // A cancelled touch activates nothing.
  gEvents.clear();
  touches->began(viewX(50), viewY(0));
  touches->cancelled();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"B selected", "B unselected"}));
  EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
}

TEST_F(MenuTest, HiddenDisabledAndOverlappingItems) {
  Ptr<RecordingMenuItem> low = recordingItem("low", ccp(0, 0)), high = recordingItem("high", ccp(10, 0));
  Ptr<CCMenu> menu = CCMenu::menuWithItems({low.get(), high.get()});
  scene->addChild(menu.get());
  run();

  // The overlap goes to the earlier item in the children order.
  touches->tap(viewX(5), viewY(0));
  EXPECT_EQ(gEvents.front(), "low selected");

  // A disabled item is never hit and its activation does nothing but log 0.
  gEvents.clear();
  low->setIsEnabled(false);
  touches->tap(viewX(5), viewY(0));
  EXPECT_EQ(gEvents.front(), "high selected");
  gEvents.clear();
  logCapture->clear();
  low->activate();
  EXPECT_EQ(gEvents, std::vector<std::string>{"low activate"});
  EXPECT_TRUE(logged("Tessarin: 0"));

  // An invisible item is not hit either.
  gEvents.clear();
  high->setVisible(false);
  touches->tap(viewX(5), viewY(0));
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(MenuTest, MenuRefusesTouchesWhileHiddenDisabledOrTracking) {
  Ptr<RecordingMenuItem> a = recordingItem("A", ccp(0, 0));
  Ptr<CCMenu> menu = CCMenu::menuWithItems({a.get()});
  Ptr<CCNode> holder = CCNode::node();
  holder->addChild(menu.get());
  scene->addChild(holder.get());
  run();

  holder->setVisible(false);
  touches->tap(viewX(0), viewY(0));
  EXPECT_TRUE(gEvents.empty());
  holder->setVisible(true);
  menu->setEnabled(false);
  touches->tap(viewX(0), viewY(0));
  EXPECT_TRUE(gEvents.empty());
  menu->setEnabled(true);

  // A second finger while one is tracked is refused.
  touches->began(viewX(0), viewY(0), 0);
  touches->began(viewX(0), viewY(0), 1);
  EXPECT_EQ(gEvents, std::vector<std::string>{"A selected"});
  touches->ended(viewX(0), viewY(0), 1);

  // Leaving the scene while tracking releases the item.
  menu->removeFromParentAndCleanup(true);
  EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
  EXPECT_EQ(menu->selectedItem(), nullptr);
  EXPECT_FALSE(a->isSelected());
  EXPECT_THROW(menu->ccTouchEnded(nullptr, platform::TouchEvent{}), platform::AssertionFailure);
  EXPECT_THROW(menu->ccTouchMoved(nullptr, platform::TouchEvent{}), platform::AssertionFailure);
  EXPECT_THROW(menu->ccTouchCancelled(nullptr, platform::TouchEvent{}), platform::AssertionFailure);
}

TEST_F(MenuTest, ItemRemovedWhileTheFingerIsDownIsReleasedAndNotActivated) {
  // As when the game rebuilds its board-piece menu under a finger: the
  // pressed item leaves the menu and nothing else holds it.
  enum class Next { Move, End, Cancel };
  const struct {
    const char* name;
    Next next;
  } cases[] = {{"moved", Next::Move}, {"ended", Next::End}, {"cancelled", Next::Cancel}};
  run();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<RecordingMenuItem> a = recordingItem("A", ccp(-50, 0)), b = recordingItem("B", ccp(50, 0));
    Ptr<CCMenu> menu = CCMenu::menuWithItems({a.get(), b.get()});
    scene->addChild(menu.get());
    gEvents.clear();

    touches->began(viewX(-50), viewY(0));
    a->removeFromParentAndCleanup(false);
    a.reset();
    switch (c.next) {
      case Next::Move:
        touches->moved(viewX(-45), viewY(0));
        EXPECT_EQ(menu->selectedItem(), nullptr);
        EXPECT_EQ(menu->state(), kCCMenuStateTrackingTouch);
        // Onto another item: that one is pressed and activated as usual.
        touches->moved(viewX(50), viewY(0));
        touches->ended(viewX(50), viewY(0));
        EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected", "B selected", "B unselected",
                                                     "B activate", "B action"}));
        break;
      case Next::End:
        touches->ended(viewX(-50), viewY(0));
        EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected"}));
        break;
      case Next::Cancel:
        touches->cancelled();
        EXPECT_EQ(gEvents, (std::vector<std::string>{"A selected", "A unselected"}));
        break;
    }
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    menu->removeFromParentAndCleanup(true);
  }
}

TEST_F(MenuTest, ItemActionsTargetsAndCleanup) {
  Ptr<Target> target = platform::makeObject<Target>();
  const uint32_t before = target->retainCount();

  // Initialisers do not retain the target; setTarget does.
  Ptr<CCMenuItem> item = CCMenuItem::itemWithTarget(target.get(), "onPress:");
  EXPECT_EQ(target->retainCount(), before);
  logCapture->clear();
  item->activate();
  EXPECT_EQ(target->senders, std::vector<CCMenuItem*>{item.get()});
  EXPECT_TRUE(logged("Tessarin: 1"));
  item->setTarget(target.get(), "onPress:");
  EXPECT_EQ(target->retainCount(), before + 1);
  item->setBlock({});
  EXPECT_EQ(target->retainCount(), before);

  // The hit rectangle in the parent's space.
  item->setContentSize(CGSizeMake(40, 20));
  item->setPosition(ccp(100, 50));
  EXPECT_EQ(item->rect(), CGRectMake(80, 40, 40, 20));

  // Cleaned up, it runs nothing.
  item->setTarget(target.get(), "onPress:");
  Ptr<CCNode> parent = CCNode::node();
  parent->addChild(item.get());
  item->removeFromParentAndCleanup(true);
  item->activate();
  EXPECT_EQ(target->senders.size(), 1u);
  EXPECT_EQ(target->retainCount(), before);
}

TEST_F(MenuTest, ToggleActionSeesTheNewIndex) {
  Ptr<Target> target = platform::makeObject<Target>();
  Ptr<CCMenuItem> off = CCMenuItem::node(), on = CCMenuItem::node();
  off->setContentSize(CGSizeMake(30, 20));
  on->setContentSize(CGSizeMake(50, 24));
  Ptr<CCMenuItemToggle> toggle = CCMenuItemToggle::itemWithTarget(target.get(), "onPress:", {off.get(), on.get()});
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->selectedIndex(), 0u);
  EXPECT_EQ(toggle->currentItem(), off.get());
  EXPECT_EQ(toggle->contentSize(), CGSizeMake(30, 20));
  EXPECT_EQ(off->position(), ccp(15, 10));

  // Through a menu tap: the action runs with the toggle already showing item 1.
  Ptr<CCMenu> menu = CCMenu::menuWithItems({toggle.get()});
  scene->addChild(menu.get());
  run();
  touches->tap(viewX(0), viewY(0));
  EXPECT_EQ(target->indices, std::vector<unsigned>{1});
  EXPECT_EQ(toggle->selectedItem(), on.get());
  EXPECT_EQ(on->parent(), toggle.get());
  EXPECT_EQ(off->parent(), nullptr);
  EXPECT_EQ(toggle->contentSize(), CGSizeMake(50, 24));
  toggle->activate();
  EXPECT_EQ(target->indices, (std::vector<unsigned>{1, 0}));

  // Disabling disables every sub-item and stops cycling.
  toggle->setIsEnabled(false);
  EXPECT_FALSE(off->isEnabled());
  EXPECT_FALSE(on->isEnabled());
  toggle->activate();
  EXPECT_EQ(toggle->selectedIndex(), 0u);
  EXPECT_EQ(target->indices.size(), 2u);

  // One sub-item stays at 0.
  Ptr<CCArray> single = CCArray::array();
  single->addObject(CCMenuItem::node().get());
  Ptr<CCMenuItemToggle> lone = CCMenuItemToggle::itemWithItems(single.get());
  lone->activate();
  EXPECT_EQ(lone->selectedIndex(), 0u);
}

TEST_F(MenuTest, AlignmentHelpersPlaceItemCentres) {
  Ptr<RecordingMenuItem> a = recordingItem("A", ccp(0, 0), CGSizeMake(30, 40));
  Ptr<RecordingMenuItem> b = recordingItem("B", ccp(0, 0), CGSizeMake(50, 60));
  Ptr<CCMenu> menu = CCMenu::menuWithItems({a.get(), b.get()});

  menu->alignItemsVertically();
  EXPECT_EQ(a->position(), ccp(0, 32.5f));
  EXPECT_EQ(b->position(), ccp(0, -22.5f));

  // Scale counts: a column of 80 + 60 with padding 10.
  a->setScale(2);
  menu->alignItemsVerticallyWithPadding(10);
  EXPECT_EQ(a->position(), ccp(0, 35));
  EXPECT_EQ(b->position(), ccp(0, -45));
  a->setScale(1);

  menu->alignItemsHorizontally();
  EXPECT_EQ(a->position(), ccp(-27.5f, 0));
  EXPECT_EQ(b->position(), ccp(17.5f, 0));

  // Rows of 2 and 1 spread over the 320-point window.
  Ptr<RecordingMenuItem> c = recordingItem("C", ccp(0, 0), CGSizeMake(20, 20));
  menu->addChild(c.get(), 2);
  menu->alignItemsInColumns({2, 1});
  EXPECT_NEAR(a->position().x, -53.333f, 1e-3f);
  EXPECT_NEAR(b->position().x, 53.333f, 1e-3f);
  EXPECT_EQ(c->position().x, 0);
  // height = -5 + (60 + 5) + (20 + 5) = 85, y starts at 42.
  EXPECT_EQ(a->position().y, 42 - 20);
  EXPECT_EQ(b->position().y, 42 - 30);
  EXPECT_EQ(c->position().y, 42 - 65 - 10);

  // Columns of 2 and 1: width = -10 + (50 + 10) + (20 + 10) = 80, x starts at -40.
  menu->alignItemsInRows({2, 1});
  EXPECT_EQ(a->position(), ccp(-40 + 25, (105 + 480) / 2.0f - 240));
  EXPECT_EQ(b->position(), ccp(-40 + 25, (105 + 480) / 2.0f - 50 - 240));
  EXPECT_EQ(c->position(), ccp(-40 + 55 + 10, (20 + 480) / 2.0f - 240));

  EXPECT_THROW(menu->alignItemsInColumns({2, 2}), platform::AssertionFailure);
  EXPECT_THROW(menu->alignItemsInColumns({2}), platform::AssertionFailure);
  EXPECT_THROW(menu->alignItemsInColumns({0, 3}), platform::AssertionFailure);
  EXPECT_THROW(menu->alignItemsInRows({1, 1}), platform::AssertionFailure);
}

TEST_F(MenuTest, GridAlignmentTakesSizesNoWholeNumberHolds) {
  // Sizes beyond any unsigned number, negative or not a number saturate
  // instead of being cast (undefined behaviour under the sanitizer).
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const CGSize sizes[] = {CGSizeMake(1e20f, 1e20f), CGSizeMake(-1e20f, -1e20f), CGSizeMake(nan, nan),
                          CGSizeMake(inf, inf), CGSizeMake(5e9f, 5e9f)};
  for (const CGSize& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width);
    Ptr<RecordingMenuItem> a = recordingItem("A", ccp(0, 0), size);
    Ptr<RecordingMenuItem> b = recordingItem("B", ccp(0, 0), CGSizeMake(50, 60));
    Ptr<RecordingMenuItem> c = recordingItem("C", ccp(0, 0), size);
    Ptr<CCMenu> menu = CCMenu::menuWithItems({a.get(), b.get(), c.get()});
    menu->alignItemsInColumns({2, 1});
    // Rows still spread across the window.
    EXPECT_NEAR(a->position().x, -53.333f, 1e-3f);
    EXPECT_NEAR(b->position().x, 53.333f, 1e-3f);
    menu->alignItemsInRows({2, 1});
    EXPECT_FALSE(std::isnan(b->position().x));
  }
}
